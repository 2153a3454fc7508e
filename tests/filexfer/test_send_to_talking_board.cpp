// A long file send to a board that keeps talking: while the blocking writes
// wait for the slow line, what the board sends back is still taken from the
// driver, so nothing overflows and the capture holds every byte; the status
// bar shows the send's progress meanwhile and clears it at the end.

#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <unistd.h>

#include "FormFixture.h"
#include "filexfer/HexCapture.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "platform/TStatusBar.h"

namespace {

QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed + i / 251) & 0xFF);
    return bytes;
}

// The board on the pty's other side, in a thread of its own: it takes what it
// is sent at 115200 baud (11.5 kB/s) and meanwhile sends back its own bytes
// at about 50 kB/s without flow control, each write non-blocking, as a UART
// would push them whether anyone reads or not.
class TalkingBoard {
public:
    TalkingBoard(int masterFd, qsizetype expectIn, QByteArray talk)
        : fd_(masterFd), expectIn_(expectIn), talk_(std::move(talk)), thread_([this] { run(); })
    {
    }
    ~TalkingBoard() { join(); }
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }
    QByteArray received() const { return in_; }
    qsizetype talked() const { return out_; }
    int overflows() const { return overflows_; }

private:
    void run()
    {
        using namespace std::chrono;
        constexpr int kStepMs = 10;
        constexpr int kReadPerStep = 115;  // 11.5 kB/s
        constexpr int kWritePerStep = 500; // 50 kB/s
        const auto giveUp = steady_clock::now() + seconds(60);
        while ((in_.size() < expectIn_ || out_ < talk_.size()) && steady_clock::now() < giveUp) {
            char buffer[kReadPerStep];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got > 0)
                in_.append(buffer, got);
            const qsizetype chunk = qMin<qsizetype>(kWritePerStep, talk_.size() - out_);
            if (chunk > 0) {
                const ssize_t put = ::write(fd_, talk_.constData() + out_, size_t(chunk));
                if (put > 0)
                    out_ += put;
                if (put < chunk) // EAGAIN or a short write: the driver's buffer is full
                    ++overflows_;
            }
            std::this_thread::sleep_for(milliseconds(kStepMs));
        }
    }

    int fd_;
    qsizetype expectIn_;
    QByteArray talk_;
    QByteArray in_;
    qsizetype out_ = 0;
    std::atomic<int> overflows_{0};
    std::thread thread_;
};

// Records the texts a status panel paints while a send runs.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QLabel *panel) { panel->installEventFilter(this); }
    bool sending = false;
    QStringList paintedWhileSending;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && sending)
            paintedWhileSending << static_cast<QLabel *>(watched)->text();
        return false;
    }
};

QLabel *progressPanel(FormFixture &f) { return f.find<QLabel>(QStringLiteral("StatusBar_Panel3")); }

} // namespace

class SendToTalkingBoardTest : public QObject {
    Q_OBJECT
private slots:
    void nothingLostWhileSending()
    {
        QTemporaryDir dir;
        const QByteArray content = pattern(48 * 1024, 3);
        const QString path = dir.filePath(QStringLiteral("firmware.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();

        FormFixture f;
        SendFileTab &tab = *f.form->sendFile;
        ReceiveFileTab &rx = *f.form->receiveFile;
        f.ui.fileAnswers << path;
        tab.BtnLoad->click();
        rx.CB_RF_en->click();
        QVERIFY(f.openPort());
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get())); // so that painting happens at all
        const QString panelText = f.form->StatusBar->panelText(2);
        PaintRecorder paints(progressPanel(f));

        const QByteArray talk = pattern(200 * 1024, 11);
        const QByteArray expectIn = content + '\r'; // the default end byte 13
        TalkingBoard board(f.board.masterFd(), expectIn.size(), talk);
        paints.sending = true;
        tab.BtnSend->click(); // blocks until the last byte is taken
        paints.sending = false;

        QTRY_COMPARE_WITH_TIMEOUT(rx.rfCapture().bytes().size(), talk.size(), 30000);
        board.join();
        QCOMPARE(board.overflows(), 0);
        QCOMPARE(board.talked(), talk.size());
        QVERIFY(rx.rfCapture().bytes() == talk);
        QVERIFY(board.received() == expectIn);
        QCOMPARE(f.errors(), QStringList());

        // The progress was painted during the send, counting up, and the
        // panel's own text again at its end.
        QStringList progress = paints.paintedWhileSending;
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.takeLast(), panelText);
        QVERIFY2(progress.size() >= 2, qPrintable(progress.join('|')));
        const QRegularExpression shape(QStringLiteral("^Senden: (\\d+) von %1 Bytes \\((\\d+) %\\)$").arg(expectIn.size()));
        qint64 last = 0;
        for (const QString &text : progress) {
            const QRegularExpressionMatch m = shape.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            const qint64 sent = m.captured(1).toLongLong();
            QVERIFY(sent >= last && sent < expectIn.size());
            QCOMPARE(m.captured(2).toLongLong(), sent * 100 / expectIn.size());
            last = sent;
        }
        QCOMPARE(f.form->StatusBar->panelText(2), panelText);
    }

    // A send that is over at once shows no progress.
    void shortSendShowsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("short.bin"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pattern(4000, 1)) == 4000);
        file.close();
        FormFixture f;
        f.ui.fileAnswers << path;
        f.form->sendFile->BtnLoad->click();
        QVERIFY(f.openPort());
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        PaintRecorder paints(progressPanel(f));
        paints.sending = true;
        f.form->sendFile->BtnSend->click();
        paints.sending = false;
        QCOMPARE(f.board.readExactly(4001).size(), 4001);
        QCOMPARE(paints.paintedWhileSending, QStringList());
    }
};

QTEST_MAIN(SendToTalkingBoardTest)
#include "test_send_to_talking_board.moc"
