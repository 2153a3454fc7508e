// SPDX-License-Identifier: MIT
// The kestrel-board program: started as a user would, it offers a
// pseudo-terminal and answers there like a board.
#include <QtTest>

#include <QFileInfo>
#include <QProcess>

#include "base/AppInfo.h"
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The path depends on KESTREL_BUILD_DIR in the environment. If it is unset, the path starts at
// /tools, and initTestCase() fails showing that path unless a program happens to be there.
QString boardProgram()
{
    return qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/tools/kestrel-board/kestrel-board");
}

// The serial port side of the pseudo-terminal, raw, as a terminal program opens it.
class PortSide {
public:
    // O_NONBLOCK keeps a silent or full line from hanging the test, and O_NOCTTY keeps the device
    // from becoming its controlling terminal. Raw mode turns off echo, line editing and the
    // translation of CR and LF, so the bytes compared are those the board sent. A failed open
    // leaves the descriptor at -1, which callers check with isOpen().
    explicit PortSide(const QString &path)
    {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0) {
            termios raw{};
            ::tcgetattr(fd_, &raw);
            ::cfmakeraw(&raw);
            ::tcsetattr(fd_, TCSANOW, &raw);
        }
    }
    ~PortSide()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // A failed QCOMPARE returns from this function only: the test is marked as failed, but the
    // caller goes on to its next line.
    void write(const QByteArray &bytes) { QCOMPARE(::write(fd_, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size())); }
    // Reads until the answer ends with `end` or ten seconds have passed.
    QByteArray readUntil(const QByteArray &end)
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        // The end is looked for at the end of everything read so far, so it must be the last bytes
        // the board sends; if more follows in the same read, the loop runs until the time is up.
        // What has arrived is returned then too, so that the caller's comparison shows it.
        while (!got.endsWith(end) && clock.elapsed() < 10000) {
            pollfd p{fd_, POLLIN, 0};
            // The short wait lets the loop look at the ten-second limit again even when nothing
            // arrives.
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[1024];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, n);
        }
        return got;
    }

private:
    int fd_ = -1;
};

// Starts the program; returns the path it printed (empty on failure).
QString start(QProcess &board, const QStringList &arguments)
{
    board.start(boardProgram(), arguments);
    // The printed line is also the sign that the pseudo-terminal exists, so a test can open the
    // path as soon as this function returns.
    if (!board.waitForStarted(3000) || !board.waitForReadyRead(3000))
        return {};
    return QString::fromLocal8Bit(board.readLine()).trimmed();
}

// terminate() sends SIGTERM. The program has to catch it and leave with code 0, since death by the
// signal itself would count as CrashExit.
void stop(QProcess &board)
{
    board.terminate();
    QVERIFY(board.waitForFinished(3000));
    QCOMPARE(board.exitStatus(), QProcess::NormalExit);
    QCOMPARE(board.exitCode(), 0);
}

} // namespace

// Each test runs its own process of the program and judges it by the bytes on the line, its
// standard output and error, and its exit code. Tests of a serving board end it with stop(); those
// where it refuses its arguments or prints its help wait for it to exit by itself.
class KestrelBoardTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before all tests; if it fails, Qt Test skips them, so a missing program gives one clear
    // failure.
    void initTestCase() { QVERIFY2(QFileInfo(boardProgram()).isExecutable(), qPrintable(boardProgram())); }

    void answersOnItsPseudoTerminal()
    {
        QProcess board;
        const QString path = start(board, {QStringLiteral("-v")});
        QVERIFY2(path.startsWith(QStringLiteral("/dev/")), qPrintable(path));
        PortSide port(path);
        QVERIFY(port.isOpen());
        port.write("GPIO_IN_PU_C03\rGPIO_RD_C03\r");
        QCOMPARE(port.readUntil("GPIO_RD_C03=1\r\n"), QByteArray("OK\r\nGPIO_RD_C03=1\r\n"));
        port.write("HELP\r\n");
        QVERIFY(port.readUntil("HELP                 this list\r\n").startsWith("Kestrel demo board (simulated)"));
        port.write("VERSION\r");
        const QByteArray version = "VERSION: Kestrel board simulator (kestrel-board) " + AppInfo::version().toLatin1() + "\r\n";
        QCOMPARE(port.readUntil(version), version);
        stop(board);
        // -v: what it received, on standard error.
        const QByteArray log = board.readAllStandardError();
        // The doubled backslash stands for a backslash and an r in the log: control characters are
        // written there as escapes.
        QVERIFY2(log.contains("GPIO_IN_PU_C03\\rGPIO_RD_C03\\r"), log.constData());
        QVERIFY2(log.contains("HELP\\r\\n"), log.constData());
    }

    void linkPointsToPseudoTerminal()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("board"));
        QProcess board;
        const QString path = start(board, {QStringLiteral("--link"), link});
        QCOMPARE(QFileInfo(link).symLinkTarget(), path);
        {
            PortSide port(link);
            QVERIFY(port.isOpen());
            port.write("ADC_IN_B01\r");
            QCOMPARE(port.readUntil("\r\n"), QByteArray("OK\r\n"));
        }
        stop(board);
        // isSymLink() looks at the link itself. exists() follows it and would report false for a
        // link left behind, because its pseudo-terminal is gone by now.
        QVERIFY(!QFileInfo(link).isSymLink()); // removed on the way out
    }

    void linkDoesNotReplaceAFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notes.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        // Closing writes the text out before the program meets the file, and lets the same object
        // be opened again for reading below.
        f.close();
        QProcess board;
        board.start(boardProgram(), {QStringLiteral("--link"), file});
        QVERIFY(board.waitForFinished(3000));
        QCOMPARE(board.exitCode(), 1);
        QVERIFY(board.readAllStandardError().contains("a file of that name exists"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
    }

    void deviceThatCannotBeOpened_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("missing") << QStringLiteral("/dev/kestrel-no-such-device")
                                 << QByteArray("kestrel-board: cannot open /dev/kestrel-no-such-device: No such file or directory");
        QTest::newRow("not a serial device") << QStringLiteral("/dev/null")
                                             << QByteArray("kestrel-board: /dev/null is not a serial device");
    }
    void deviceThatCannotBeOpened()
    {
        QFETCH(QString, device);
        QFETCH(QByteArray, message);
        QProcess board;
        board.start(boardProgram(), {QStringLiteral("--device"), device});
        QVERIFY(board.waitForFinished(3000));
        QCOMPARE(board.exitCode(), 1);
        const QByteArray err = board.readAllStandardError();
        QVERIFY2(err.startsWith(message), err.constData());
        // Standard output is where start() expects the path, so a failed start must print nothing
        // there.
        QCOMPARE(board.readAllStandardOutput(), QByteArray());
    }

    // A real serial device: here the slave side of a pseudo-terminal made by
    // the test, whose master plays the terminal program.
    void servesSerialDevice()
    {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        // The slave side can be opened only after both calls have succeeded.
        QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
        const QString slave = QString::fromLocal8Bit(::ptsname(master));
        QProcess board;
        board.start(boardProgram(), {QStringLiteral("--device"), slave, QStringLiteral("--baud"), QStringLiteral("9600")});
        QVERIFY(board.waitForStarted(3000));
        QByteArray notice;
        // readAllStandardError() hands out each byte once, so the pieces are collected over the
        // repeated tries. The command is sent only after the program has reported the device.
        QTRY_VERIFY2((notice += board.readAllStandardError()).contains("simulated board on " + slave.toLocal8Bit()),
                     notice.constData());
        QCOMPARE(::write(master, "ADC_IN_A03\r", 11), ssize_t(11));
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (!got.endsWith("\r\n") && clock.elapsed() < 10000) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                char buffer[64];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
            }
        }
        QCOMPARE(got, QByteArray("OK\r\n"));
        stop(board);
        ::close(master);
    }

    // A terminal that writes a lot while not reading: the board keeps a
    // backlog of its answers up to 1 MB, drops what comes beyond, says so on
    // standard error (without -v too), and sends the backlog in order once the
    // terminal reads again.
    void answersBeyondTheBacklogAreDroppedAndReported()
    {
        QProcess board;
        const QString path = start(board, {});
        PortSide port(path);
        QVERIFY(port.isOpen());
        // In loopback mode the answers are as long as the input and equal to it, so what was kept
        // and what was dropped can be checked byte by byte.
        port.write("ECHO_ON\r");
        QCOMPARE(port.readUntil("\r\n"), QByteArray("OK\r\n"));

        // 1,572,864 bytes, half as much again as the 1,048,576 of the backlog.
        QByteArray sent(3 * 512 * 1024, Qt::Uninitialized);
        // 251 does not divide the block sizes used here: a lost block of 4096 bytes shifts the
        // pattern by 80, so a gap shows in the comparison.
        for (int i = 0; i < sent.size(); ++i)
            sent[i] = char(i % 251);
        QByteArray log;
        for (qsizetype at = 0; at < sent.size();) {
            pollfd p{port.fd(), POLLOUT, 0};
            // The board has to go on reading although nobody takes its answers; otherwise the line
            // fills up and this wait runs out.
            QVERIFY2(::poll(&p, 1, 5000) > 0, "the board stopped reading");
            const ssize_t n = ::write(port.fd(), sent.constData() + at, size_t(qMin<qsizetype>(4096, sent.size() - at)));
            QVERIFY(n > 0 || errno == EAGAIN);
            // A write may take fewer bytes than offered, and EAGAIN gives -1, which counts as
            // none; the next round continues from there.
            at += qMax<ssize_t>(n, 0);
        }
        QTRY_VERIFY2_WITH_TIMEOUT((log += board.readAllStandardError()).contains("dropping answers"), log.constData(),
                                  10000);

        // Reading again: everything the board kept comes, in order; what it
        // kept first is the start of what was sent.
        QByteArray got;
        QElapsedTimer quiet;
        quiet.start();
        // Ends only when the drop has been reported and no byte has come for 300 ms, since the
        // report alone does not show that the last bytes have been read.
        while (!(log.contains("bytes of answers were dropped") && quiet.elapsed() > 300)) {
            QVERIFY2(got.size() <= sent.size(), "more came back than was sent");
            QVERIFY2(quiet.elapsed() < 10000, log.constData());
            pollfd p{port.fd(), POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) {
                char buffer[65536];
                const ssize_t n = ::read(port.fd(), buffer, sizeof buffer);
                if (n > 0) {
                    got.append(buffer, n);
                    quiet.restart();
                }
            }
            // QProcess picks up the program's standard error in the event loop, which this loop
            // would otherwise keep from running.
            QCoreApplication::processEvents();
            log += board.readAllStandardError();
        }
        QVERIFY2(got.size() >= 1024 * 1024 && got.size() < sent.size(), QByteArray::number(got.size()).constData());
        // 983,040 bytes. Beyond that, a refused answer may leave a gap, so only this first part
        // must match what was sent.
        const qsizetype kept = 1024 * 1024 - 64 * 1024; // the backlog, less any whole answer refused at its end
        QVERIFY(got.left(kept) == sent.left(kept));
        const QRegularExpression droppedCount(QStringLiteral("answers again; (\\d+) bytes of answers were dropped"));
        const QRegularExpressionMatch dropped = droppedCount.match(QString::fromLocal8Bit(log));
        QVERIFY2(dropped.hasMatch(), log.constData());
        // Received and dropped bytes must add up to those sent: with 1,100,000 received, the
        // report has to say 472,864.
        QCOMPARE(dropped.captured(1).toLongLong(), sent.size() - got.size());
        stop(board);
    }

    void helpNamesOptions()
    {
        QProcess board;
        board.start(boardProgram(), {QStringLiteral("--help")});
        QVERIFY(board.waitForFinished(3000));
        QCOMPARE(board.exitCode(), 0);
        const QByteArray text = board.readAllStandardOutput();
        for (const char *option : {"--link", "--device", "--baud", "-v"})
            QVERIFY2(text.contains(option), option);
    }
};

QTEST_GUILESS_MAIN(KestrelBoardTest)
#include "test_kestrel_board.moc"
