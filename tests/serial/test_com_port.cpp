// SPDX-License-Identifier: MIT
// The port component on a real pseudo-terminal: a write hands every byte to
// the line, in order, however often the driver takes only part of it, and
// waits for a slow reader as long as its length needs; what the board says
// meanwhile is announced when the write has ended; a device that goes away is
// noticed at once, reported once and closed, and costs nothing afterwards.

#include <QtTest>

#include <QDir>
#include <atomic>
#include <optional>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "FakeUi.h"
#include "GroundContext.h"
#include "ProcessCpu.h"
#include "PtyPair.h"
#include "widgets/ErrorBox.h"
#include "serial/TComPortN.h"

namespace {
// Bytes that are neither blank nor repeating in a short period, so that a
// lost, doubled or reordered piece shows as a difference.
QByteArray payload(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 state = 0x12345678;
    for (int i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        out[i] = char(0x21 + (state >> 24) % 94); // '!' to '~'
    }
    return out;
}

// A driver that answers every read of one descriptor with "try again" (as a
// USB serial driver can after its device left) while the line itself is
// real: read() of this process is this one, and passes every other read on.
std::atomic<int> readsSayTryAgain{-1};

// The descriptor the port opened on path: the one that was not open before.
int newDescriptorOf(const QString &path, const QStringList &before)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System))
        if (!before.contains(fd) && QFileInfo(fds.filePath(fd)).symLinkTarget() == path)
            return fd.toInt();
    return -1;
}
QStringList openDescriptors() { return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System); }
} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    if (fd >= 0 && fd == readsSayTryAgain.load()) {
        errno = EAGAIN;
        return -1;
    }
    return ::syscall(SYS_read, fd, buffer, count);
}

class ComPortTest : public QObject {
    Q_OBJECT
    std::optional<GroundContext> context_; // anew for each test
private slots:
    void init() { context_.emplace(); }
    void cleanup()
    {
        readsSayTryAgain = -1;
        context_.reset(); // what a test installed goes with it
    }

    // Many times what the pseudo-terminal buffers: the driver takes it in
    // short writes while the board reads.
    void largeWriteArrivesWhole_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("256 KiB") << 256 * 1024;
        QTest::newRow("1 MiB and a bit") << (1 << 20) + 17;
    }
    void largeWriteArrivesWhole()
    {
        QFETCH(int, size);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        QVERIFY(port.Connected());
        const QByteArray sent = payload(size);
        QByteArray received;
        std::thread reader([&] { received = board.readExactly(size + 1, 20000); });
        port.Write(sent.constData(), int(sent.size()));
        port.Write("\r", 1); // a last byte after the big one: nothing is left behind
        reader.join();
        QCOMPARE(received.size(), sent.size() + 1);
        QCOMPARE(received.back(), '\r');
        received.chop(1);
        if (received != sent) {
            qsizetype at = 0;
            while (received[at] == sent[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("the bytes differ from byte %1 on").arg(at)));
        }
    }

    // The other end hangs up while nothing is sent: with loss reports on, the
    // read failure's one box; off (someone waits to reopen), none. Either way
    // the port closes itself, says so once, and idles. The driver reads an
    // end of file then, or (a USB driver) says "try again" while the line
    // reports the hang-up.
    void hangUpWithoutSendingClosesThePort_data()
    {
        QTest::addColumn<bool>("reportLoss");
        QTest::addColumn<bool>("readSaysTryAgain");
        QTest::newRow("reported, end of file") << true << false;
        QTest::newRow("waited for, end of file") << false << false;
        QTest::newRow("reported, read says try again") << true << true;
        QTest::newRow("waited for, read says try again") << false << true;
    }
    void hangUpWithoutSendingClosesThePort()
    {
        QFETCH(bool, reportLoss);
        QFETCH(bool, readSaysTryAgain);
        FakeUi fake;
        setUi(&fake);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setReportLoss(reportLoss);
        port.setPort(board.slavePath());
        const QStringList before = openDescriptors();
        port.Open();
        QSignalSpy lost(&port, &TComPortN::Lost);
        if (readSaysTryAgain) {
            const int fd = newDescriptorOf(board.slavePath(), before);
            QVERIFY(fd >= 0);
            readsSayTryAgain = fd;
            // Closed with the port: the number may be reused.
            connect(&port, &TComPortN::Lost, this, [] { readsSayTryAgain = -1; });
        }
        board.closeMaster();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!port.Connected());
        const qint64 cpuMs = cpuMsWhileIdling(1000);
        QVERIFY2(cpuMs < 200, qPrintable(QStringLiteral("%1 ms CPU in 1 s").arg(cpuMs)));
        QCOMPARE(lost.count(), 1);
        if (!reportLoss) {
            QCOMPARE(fake.errorTexts(), QStringList());
            return;
        }
        QCOMPARE(fake.errors.size(), 1);
        const QString text = fake.errors[0].text;
        QVERIFY2(text.startsWith(QStringLiteral("ReadFile function failed (win error code: 5)\n%1: ").arg(board.slavePath())),
                 qPrintable(text));
    }

    // A write that outlasts a second at a slow reader: its time-out grows with
    // its length. 40 KiB beyond what the line holds, read at 115200 baud
    // (11.5 kB/s), take three and a half seconds.
    void writeWaitsForASlowReader()
    {
        PtyPair board;
        // Fills the line before the port takes exclusive use, to learn what it holds.
        const int probe = ::open(qPrintable(board.slavePath()), O_WRONLY | O_NOCTTY | O_NONBLOCK);
        QVERIFY(probe >= 0);
        const QByteArray filler(1024, 'f');
        qsizetype holds = 0;
        for (ssize_t n; (n = ::write(probe, filler.constData(), size_t(filler.size()))) > 0;)
            holds += n;
        ::close(probe);
        while (board.read(0, 50).size() > 0) {
        }
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        const QByteArray sent = payload(int(holds) + 40 * 1024);
        QByteArray received;
        std::atomic<bool> writing{true};
        std::thread reader([&] {
            // 115 bytes every 10 ms while the write goes on, then the rest at once.
            char piece[115];
            for (;;) {
                const ssize_t n = ::read(board.masterFd(), piece, sizeof piece);
                if (n > 0)
                    received.append(piece, n);
                else if (!writing)
                    break;
                if (writing)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        QElapsedTimer took;
        took.start();
        QString failure;
        try {
            port.Write(sent.constData(), int(sent.size()));
        } catch (const KError &e) {
            failure = e.message();
        }
        writing = false;
        const qint64 ms = took.elapsed();
        reader.join();
        QVERIFY2(failure.isEmpty(), qPrintable(QStringLiteral("after %1 ms: %2").arg(ms).arg(failure)));
        QVERIFY2(ms > 1000, qPrintable(QStringLiteral("the reader did not slow the write down: %1 ms").arg(ms)));
        QVERIFY(received == sent);
    }

    // The board talks while a long write waits for the line: its bytes are
    // taken from the driver meanwhile (whose small buffer would overflow) and
    // announced once the write has ended, without any further byte arriving.
    void bytesTakenDuringAWriteAreAnnouncedAfterIt()
    {
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        QByteArray announced;
        connect(&port, &TComPortN::RxChar, this, [&](int count) {
            QByteArray bytes(count, Qt::Uninitialized);
            announced += bytes.left(port.Read(bytes.data(), count));
        });
        std::atomic<bool> taken{false};
        port.setWriteObserver([&] { taken = taken || port.InputCount() == 3; });
        const QByteArray sent = payload(256 * 1024); // far more than the line holds
        QByteArray received;
        std::thread boardSide([&] {
            board.write("ABC");
            // Reads only once the port took the three bytes: the write waits till then.
            QElapsedTimer clock;
            clock.start();
            while (!taken && clock.elapsed() < 30000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            received = board.readExactly(int(sent.size()), 30000);
        });
        port.Write(sent.constData(), int(sent.size()));
        boardSide.join();
        QVERIFY2(taken, "the port did not take the board's bytes while the write waited");
        QVERIFY(received == sent);
        QTRY_COMPARE(announced, QByteArray("ABC"));
        QCOMPARE(board.unread(), 0);
    }

    // A write to a device that is gone: the failure goes to the caller, or,
    // while someone waits to reopen it, ends the handler without a message.
    void writeToLostDevice()
    {
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        QSignalSpy lost(&port, &TComPortN::Lost);
        board.closeMaster();
        try {
            port.Write("HELP\r", 5);
            QFAIL("the write did not fail");
        } catch (const KError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("WriteFile function failed (win error code: 5)\n%1: ")
                                                .arg(board.slavePath())),
                     qPrintable(e.message()));
        }
        QCOMPARE(lost.count(), 1);
        QVERIFY(!port.Connected());

        PtyPair next;
        port.setPort(next.slavePath());
        port.Open();
        port.setReportLoss(false);
        next.closeMaster();
        QVERIFY_THROWS_EXCEPTION(KAbort, port.Write("HELP\r", 5));
        QCOMPARE(lost.count(), 2);
    }

    // A write without waiting to a device that is gone returns the loss: the
    // port has closed and said Lost() once by then, and the failure a handler
    // shows is the write's, or none while someone waits to reopen it.
    void writeSomeToLostDeviceReturnsTheLoss_data()
    {
        QTest::addColumn<bool>("reportLoss");
        QTest::newRow("reported") << true;
        QTest::newRow("waited for") << false;
    }
    void writeSomeToLostDeviceReturnsTheLoss()
    {
        QFETCH(bool, reportLoss);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        port.setReportLoss(reportLoss);
        QSignalSpy lost(&port, &TComPortN::Lost);
        board.closeMaster();
        const WriteResult r = port.WriteSome("HELP\r", 5);
        QCOMPARE(r.status, WriteResult::Status::Lost);
        QCOMPARE(r.taken, 0);
        QCOMPARE(lost.count(), 1);
        QVERIFY(!port.Connected());
        const QString failure = port.failureText(r);
        if (!reportLoss) {
            QCOMPARE(failure, QString());
            return;
        }
        QVERIFY2(failure.startsWith(QStringLiteral("WriteFile function failed (win error code: 5)\n%1: ")
                                        .arg(board.slavePath())),
                 qPrintable(failure));
    }
};

QTEST_MAIN(ComPortTest)
#include "test_com_port.moc"
