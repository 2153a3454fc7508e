// SPDX-License-Identifier: MIT
// tools/qemu-board's start against a stand-in for the emulator: this test
// program, started again as the emulator, which serves a pseudo-terminal
// whose "board" answers PRINT lines, late or not at all for the first
// tries. The launcher tries its probes again until the board answers, and
// leaves nothing of them on the line for the program that opens it.

#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char kStandInVariable[] = "KESTREL_TEST_EMULATOR_DROPS";

// The stand-in: the first `drops` PRINT lines of each number go unanswered;
// every other gets its number back. With lateMs, the answers to the second
// number (the launcher's confirming probe) are slow: the first lateMs late,
// each further one a while after it.
int runStandIn(int drops, int lateMs)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        return 1;
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY); // raw, as QEMU sets it
    termios tio{};
    ::tcgetattr(slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    std::printf("char device redirected to %s (label serial0)\n", ::ptsname(master));
    std::fflush(stdout);
    QByteArray line;
    QMap<QByteArray, int> tries;
    for (;;) {
        char byte;
        const ssize_t n = ::read(master, &byte, 1);
        if (n < 0 && errno == EIO) { // nobody has the line open yet
            ::poll(nullptr, 0, 10);
            continue;
        }
        if (n <= 0)
            return 0;
        if (byte != '\r') {
            line += byte;
            continue;
        }
        if (line.startsWith("PRINT ")) {
            const QByteArray number = line.mid(6);
            if (++tries[number] > drops) {
                if (tries.size() == 2 && lateMs > 0)
                    ::poll(nullptr, 0, tries[number] == drops + 1 ? lateMs : 300);
                const QByteArray answer = number + "\r\n";
                if (::write(master, answer.constData(), size_t(answer.size())) != answer.size())
                    return 1;
            }
        }
        line.clear();
    }
}

QString launcher() { return qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/tools/qemu-board/qemu-board"); }

} // namespace

class QemuLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void probesAreTriedAgain_data()
    {
        QTest::addColumn<int>("drops");
        QTest::addColumn<int>("lateMs");
        QTest::newRow("answered at once") << 0 << 0;
        QTest::newRow("the first tries of each probe lost") << 2 << 0;
        QTest::newRow("answered late") << 0 << 2500;
    }
    void probesAreTriedAgain()
    {
        QFETCH(int, drops);
        QFETCH(int, lateMs);
        QTemporaryFile image;
        QVERIFY(image.open());
        QProcess board;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kStandInVariable), QStringLiteral("%1,%2").arg(drops).arg(lateMs));
        board.setProcessEnvironment(env);
        board.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        board.start(launcher(), {QStringLiteral("--qemu"), QCoreApplication::applicationFilePath(),
                                 QStringLiteral("--image"), image.fileName()});
        QVERIFY(board.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (!board.canReadLine() && board.state() == QProcess::Running && waited.elapsed() < 30000)
            board.waitForReadyRead(500);
        QVERIFY2(board.canReadLine(), "the launcher named no line within 30 s");
        const QByteArray path = board.readLine().trimmed();
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY2(fd >= 0, path.constData());
        termios tio{};
        ::tcgetattr(fd, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(fd, TCSANOW, &tio);
        // What comes first is the answer to our own line, nothing of the start.
        QByteArray got;
        for (int i = 0; i <= drops; ++i)
            QCOMPARE(::write(fd, "PRINT 42\r", 9), ssize_t(9));
        while (!got.contains('\n') && waited.elapsed() < 40000) {
            pollfd p{fd, POLLIN, 0};
            char buffer[64];
            if (::poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    got.append(buffer, n);
            }
        }
        ::close(fd);
        QCOMPARE(got, QByteArray("42\r\n"));
        board.terminate();
        QVERIFY(board.waitForFinished(10000));
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kStandInVariable))
    {
        const QList<QByteArray> how = qgetenv(kStandInVariable).split(',');
        return runStandIn(how.value(0).toInt(), how.value(1).toInt());
    }
    QCoreApplication app(argc, argv);
    QemuLauncherTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_qemu_launcher.moc"
