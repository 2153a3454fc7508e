// SPDX-License-Identifier: MIT
// qemu-board: the board's firmware on an emulated STM32F405, served like
// kestrel-board serves the simulated board.
//
// Starts QEMU (machine netduinoplus2) with the firmware image, its USART1 on
// a pseudo-terminal; waits until the firmware answers; prints the path of the
// pseudo-terminal on standard output (one line) and keeps it open until it
// is stopped (Ctrl+C, SIGTERM), then ends QEMU. Holding the pseudo-terminal
// matters: QEMU drops what the firmware sends while nobody has it open, and
// notices a new opener only about once a second.
//
// --check says whether QEMU and the image are there (exit status 0), or why
// not (exit status 77), and starts nothing. --gdb serves QEMU's debugger stub
// on a Unix socket (the tests stop and reset the chip through it).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include "KestrelInfo.h"

namespace {

constexpr int kNotRunnable = 77;
// A loaded machine may take long to boot the emulator; a working one answers
// within a second.
constexpr int kStartTimeoutMs = 60000;
constexpr int kProbeIntervalMs = 250;
// The firmware answers: the confirming probe is sent again only when its
// answer is late.
constexpr int kConfirmIntervalMs = 1000;

int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

[[noreturn]] void fail(const QString &message, int status = 1)
{
    std::fprintf(stderr, "qemu-board: %s\n", message.toLocal8Bit().constData());
    std::exit(status);
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Why the emulator cannot run here, or an empty string.
QString whyNotRunnable(const QString &qemu, const QString &image)
{
    if (QStandardPaths::findExecutable(qemu).isEmpty() && !QFileInfo(qemu).isExecutable())
        return QStringLiteral("%1 not found (Debian: apt-get install qemu-system-arm)").arg(qemu);
    if (!QFileInfo(image).isFile())
        return QStringLiteral("no firmware image at %1 (bash scripts/firmware.sh builds it)").arg(image);
    return {};
}

// Reads what QEMU prints until it names its pseudo-terminal.
QString ptyOf(QProcess &qemu)
{
    static const QRegularExpression redirected(QStringLiteral("char device redirected to (/dev/\\S+)"));
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kStartTimeoutMs) {
        if (!qemu.waitForReadyRead(1000) && qemu.state() != QProcess::Running)
            fail(QStringLiteral("QEMU ended at start: %1").arg(QString::fromLocal8Bit(said + qemu.readAll())));
        said += qemu.readAllStandardOutput();
        const auto match = redirected.match(QString::fromLocal8Bit(said));
        if (match.hasMatch())
            return match.captured(1);
    }
    fail(QStringLiteral("QEMU named no pseudo-terminal"));
}

int openRaw(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        fail(QStringLiteral("cannot open %1: %2").arg(path, systemError()));
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        fail(QStringLiteral("%1 is not a terminal: %2").arg(path, systemError()));
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        fail(QStringLiteral("cannot set up %1: %2").arg(path, systemError()));
    return fd;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            fail(QStringLiteral("cannot write to the emulator: %1").arg(systemError()));
        else
            ::poll(nullptr, 0, 5);
    }
}

// Reads and drops what comes until the line has been quiet for quietMs.
void drainUntilQuiet(int fd, int quietMs)
{
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN))
            return;
        char buffer[256];
        if (::read(fd, buffer, sizeof buffer) <= 0)
            return;
    }
}

// Sends "PRINT <n>" until the answer line "<n>" comes back, then "PRINT
// <n + 1>" until its answer comes, and reads through it, so that nothing of
// the start is left for the program that opens the line next. Bytes sent
// before the firmware has its USART running are lost; a line cut at its
// front gets an error answer, which is read away too. Both probes are sent
// again until the deadline: a loaded machine may take seconds to answer.
void awaitFirstAnswer(int fd, QProcess &qemu)
{
    constexpr int kProbe = 7101;
    QByteArray seen;
    QElapsedTimer waited, sinceProbe;
    waited.start();
    int expected = kProbe;
    bool confirming = false;
    int confirmingProbes = 0;
    while (waited.elapsed() < kStartTimeoutMs) {
        if (qemu.state() != QProcess::Running)
            fail(QStringLiteral("QEMU ended before the firmware answered"));
        const int interval = confirming ? kConfirmIntervalMs : kProbeIntervalMs;
        if (!sinceProbe.isValid() || sinceProbe.elapsed() >= interval) {
            writeAll(fd, "PRINT " + QByteArray::number(expected) + '\r');
            sinceProbe.start();
            if (confirming)
                ++confirmingProbes;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && (p.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                seen.append(buffer, n);
        }
        const QByteArray line = QByteArray::number(expected) + "\r\n";
        const qsizetype at = seen.indexOf(line);
        if (at < 0 || (at > 0 && seen[at - 1] != '\n'))
            continue;
        if (confirming) {
            if (confirmingProbes > 1) // the answers to the other tries
                drainUntilQuiet(fd, kConfirmIntervalMs);
            return;
        }
        confirming = true;
        seen.clear();
        expected = kProbe + 1;
        sinceProbe.invalidate(); // at once
    }
    fail(QStringLiteral("the firmware did not answer within %1 s").arg(kStartTimeoutMs / 1000));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qemu-board"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The board's firmware on an emulated STM32F405 (QEMU, machine netduinoplus2). Prints the path of a\n"
        "pseudo-terminal to open as the serial port, as kestrel-board does. Send HELP for the commands."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption imageOption(QStringLiteral("image"), QStringLiteral("The firmware image (.elf)."),
                                         QStringLiteral("file"), QStringLiteral(KESTREL_FIRMWARE_IMAGE));
    const QCommandLineOption qemuOption(QStringLiteral("qemu"), QStringLiteral("The QEMU program."),
                                        QStringLiteral("program"), QStringLiteral("qemu-system-arm"));
    const QCommandLineOption checkOption(QStringLiteral("check"),
                                         QStringLiteral("Only say whether QEMU and the image are there."));
    const QCommandLineOption gdbOption(QStringLiteral("gdb"),
                                       QStringLiteral("Serve QEMU's debugger stub on this Unix socket."),
                                       QStringLiteral("socket"));
    parser.addOptions({imageOption, qemuOption, checkOption, gdbOption});
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument %1 (see --help)").arg(parser.positionalArguments().first()));

    const QString image = parser.value(imageOption), qemuProgram = parser.value(qemuOption);
    const QString why = whyNotRunnable(qemuProgram, image);
    if (parser.isSet(checkOption)) {
        std::printf("%s\n", why.isEmpty() ? "ready" : why.toLocal8Bit().constData());
        return why.isEmpty() ? 0 : kNotRunnable;
    }
    if (!why.isEmpty())
        fail(why, kNotRunnable);

    if (::pipe(signalPipe) != 0)
        fail(QStringLiteral("pipe: %1").arg(systemError()));
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);

    QProcess qemu;
    qemu.setProgram(qemuProgram);
    QStringList arguments{QStringLiteral("-M"),      QStringLiteral("netduinoplus2"), QStringLiteral("-nographic"),
                          QStringLiteral("-monitor"), QStringLiteral("none"),          QStringLiteral("-serial"),
                          QStringLiteral("pty"),      QStringLiteral("-kernel"),       image};
    if (parser.isSet(gdbOption))
        arguments << QStringLiteral("-gdb")
                  << QStringLiteral("unix:%1,server=on,wait=off").arg(parser.value(gdbOption));
    qemu.setArguments(arguments);
    qemu.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // QEMU ends with this program, however it ends.
    qemu.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    qemu.start();
    if (!qemu.waitForStarted(10000))
        fail(QStringLiteral("cannot start %1: %2").arg(qemuProgram, qemu.errorString()));

    const QString pty = ptyOf(qemu);
    const int held = openRaw(pty);
    awaitFirstAnswer(held, qemu);

    std::printf("%s\n", pty.toLocal8Bit().constData());
    std::fflush(stdout);
    std::fprintf(stderr, "qemu-board: emulated STM32F405 with %s on %s (Ctrl+C ends)\n",
                 QFileInfo(image).fileName().toLocal8Bit().constData(), pty.toLocal8Bit().constData());

    int status = 0;
    QSocketNotifier stopper(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    QObject::connect(&qemu, &QProcess::finished, &app, [&status](int code) {
        std::fprintf(stderr, "qemu-board: QEMU ended (status %d)\n", code);
        status = 2;
        QCoreApplication::quit();
    });
    app.exec();

    if (qemu.state() != QProcess::NotRunning) {
        QObject::disconnect(&qemu, nullptr, &app, nullptr);
        qemu.terminate();
        if (!qemu.waitForFinished(3000)) {
            qemu.kill();
            qemu.waitForFinished(3000);
        }
    }
    ::close(held);
    return status;
}
