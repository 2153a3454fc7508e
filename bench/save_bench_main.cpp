// SPDX-License-Identifier: MIT
// kestrel-save-bench [--mb N] [--driver-bytes B]
//
// Saving while the board goes on sending. The real main window with every
// consumer of received data on takes in N MB (default 100, 10^6 bytes) of
// board answers through its receive dispatcher; then its port is opened on a
// pseudo-terminal where a board sends numbered lines at 921600 baud without
// flow control into a driver that holds B bytes (default 4096, as a USB
// serial adapter): what does not fit while the window does not read is lost.
// Meanwhile the receive log, the capture as text and as binary are saved one
// after the other, then the receive log and the capture are cleared. For each
// it prints how long it took, the longest stall of the window (a 1 ms timer's
// longest gap) and the bytes lost on the line.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "BenchProcess.h"
#include "BenchUi.h"
#include "StallProbe.h"
#include "WaitForSaves.h"
#include "BoardTraffic.h"
#include "EveryConsumer.h"
#include "app/AppContext.h"
#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/PortList.h"
#include "widgets/TLogView.h"
#include "link/RxDispatcher.h"
#include "base/Errors.h"
#include "widgets/TLedCheck.h"

namespace {

// A board on a line without flow control: bytes are due at the line's pace,
// and what the driver (modelled by the bytes unread at the slave) cannot hold
// is lost.
class LossyBoard {
public:
    LossyBoard(int master, int slave, qint64 driverBytes)
        : master_(master), slave_(slave), driver_(driverBytes), thread_([this] { run(); })
    {
    }
    ~LossyBoard()
    {
        stop_ = true;
        thread_.join();
    }
    qint64 dropped() const { return dropped_; }
    qint64 delivered() const { return delivered_; }

private:
    void run()
    {
        using namespace std::chrono;
        constexpr qint64 kRate = 92160;
        QByteArray stream;
        for (int i = 0; stream.size() < 64 * 1000 * 1000; ++i)
            stream += "live " + QByteArray::number(i).rightJustified(8, '0') + '\r';
        const auto start = steady_clock::now();
        qint64 at = 0;
        while (!stop_ && at < stream.size()) {
            std::this_thread::sleep_for(microseconds(500));
            const qint64 us = duration_cast<microseconds>(steady_clock::now() - start).count();
            const qint64 due = qMin<qint64>(stream.size(), us * kRate / 1000000) - at;
            if (due <= 0)
                continue;
            int unread = 0;
            ::ioctl(slave_, FIONREAD, &unread);
            const qint64 fits = qMin(due, qMax<qint64>(0, driver_ - unread));
            const ssize_t put = fits > 0 ? ::write(master_, stream.constData() + at, size_t(fits)) : 0;
            delivered_ += qMax<ssize_t>(put, 0);
            dropped_ += due - qMax<ssize_t>(put, 0);
            at += due;
        }
    }

    int master_, slave_;
    qint64 driver_;
    std::atomic<bool> stop_{false};
    std::atomic<qint64> dropped_{0}, delivered_{0};
    std::thread thread_;
};

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessAsked();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = optionValue(args, "--mb", 100);
    const qint64 driverBytes = optionValue(args, "--driver-bytes", 4096);
    QTemporaryDir dir;

    AppContext context;
    BenchUi seam;
    setUi(&seam);
    TForm1 form;
    form.show();
    switchOnEveryConsumer(form);
    QCoreApplication::processEvents();
    const QByteArray traffic = boardTraffic(1000000);
    for (qint64 mb = 0; mb < megabytes; ++mb) {
        for (qsizetype at = 0; at < traffic.size(); at += 4096)
            form.rx().dispatch(QByteArrayView(traffic).sliced(at, qMin<qsizetype>(4096, traffic.size() - at)));
        QCoreApplication::processEvents();
    }

    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return 1;
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    form.comSettings->CB_ComPort->setEditText(QString::fromLocal8Bit(name));
    form.comSettings->Btn_ComOpen->click();
    if (!form.LED_Comport->Checked())
        return 2;
    std::printf("received_mb=%lld rx_log_lines=%lld capture_bytes=%lld driver_bytes=%lld\n", megabytes,
                form.debug->Memo_RX->count(), form.receiveFile->rfCapture().size(), driverBytes);

    LossyBoard board(master, slave, driverBytes);
    StallProbe probe;
    struct Step {
        const char *name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"idle 1 s", [] { runFor(1000); }},
        {"save rx-log.txt", [&] { seam.answer = dir.filePath("rx-log.txt"), form.debug->Btn_RX_Save->click(); }},
        {"save capture.txt", [&] { seam.answer = dir.filePath("capture.txt"), form.receiveFile->RB_FT->click(), form.receiveFile->BtnSave->click(); }},
        {"save capture.bin", [&] { seam.answer = dir.filePath("capture.bin"), form.receiveFile->RB_FB->click(), form.receiveFile->BtnSave->click(); }},
        {"clear rx log", [&] { form.debug->Btn_RX_CLR->click(); }},
        {"clear capture", [&] { form.receiveFile->Btn_CF_CLR->click(); }},
    };
    for (const Step &step : steps) {
        const qint64 droppedBefore = board.dropped();
        QElapsedTimer clock;
        probe.restart();
        clock.start();
        step.run();
        waitForSaves(form);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        runFor(50); // what the step held up is read now
        std::printf("%-18s %8.1f ms  longest stall %6.1f ms  dropped %lld bytes\n", step.name, ms, probe.longestMs(),
                    board.dropped() - droppedBefore);
    }
    std::printf("line: delivered %lld bytes, dropped %lld bytes\n", board.delivered(), board.dropped());
    form.comSettings->Btn_ComCLose->click();
    setUi(nullptr);
    ::close(master);
    ::close(slave);
    return 0;
}
