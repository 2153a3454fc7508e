// SPDX-License-Identifier: MIT
// kestrel-board: a simulated board on a pseudo-terminal or a serial device.
//
// Without options it makes a pseudo-terminal pair, prints the path of the
// slave side on standard output (one line) and serves the board there until
// it is stopped (Ctrl+C, SIGTERM). A program opens that path as its serial
// port. --link makes a stable symbolic link to the path; --device serves a
// real serial device instead (for a null-modem cable to another computer).

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "board/FirmwareHost.h"
#include "board/PseudoTerminal.h"
#include "base/AppInfo.h"
#include "serial/SerialDevice.h"

namespace {

// Serves a simulated board on one file descriptor, either the master side of a new pseudo-terminal
// or an opened serial device. main() checks the options, gets the descriptor, makes the link if
// asked, prepares for signals, hands the descriptor to FirmwareHost and only then prints the path
// and enters the event loop. A signal becomes a byte in this pipe, which wakes the loop and ends
// it in the normal way, so that the link is removed. Errors during the setup end the program
// through fail().
int signalPipe[2] = {-1, -1};

// A handler may call only async-signal-safe functions. write() is one, QCoreApplication::quit() is
// not, so the handler just passes the news on through the pipe.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Does not return, so callers go on without an else, for example with a valid descriptor after a
// failed-open check. The exit status is 1, apart from the 2 for a lost line.
void fail(const QString &message)
{
    std::fprintf(stderr, "kestrel-board: %s\n", message.toLocal8Bit().constData());
    std::exit(1);
}

// Reads errno, so it has to be called before anything else can change it.
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Opens a serial device raw at the given rate, 8N1, no flow control.
int openDevice(const QString &path, int baud)
{
    // This empty structure only serves to test the rate; tcgetattr() overwrites it below.
    termios tio{};
    if (!SerialDevice::setStandardSpeed(tio, baud)) // before anything is opened
        fail(QStringLiteral("baud rate %1 is not supported").arg(baud));
    // O_NOCTTY keeps the device from becoming the controlling terminal, where a hangup could
    // signal this process. O_NONBLOCK keeps open() from waiting for a carrier.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        fail(QStringLiteral("cannot open %1: %2").arg(path, systemError()));
    // Fails for anything that is not a terminal, such as a plain file given by mistake.
    if (::tcgetattr(fd, &tio) != 0)
        fail(QStringLiteral("%1 is not a serial device: %2").arg(path, systemError()));
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem's carrier line, which a simple cable may not connect; CREAD turns
    // the receiver on.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CRTSCTS | CSTOPB | PARENB);
    // With XON/XOFF off in both directions, the bytes 0x11 and 0x13 pass as data.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Set again because tcgetattr() replaced the first value with the device's current speed. The
    // rate was accepted above, so the result needs no second check.
    SerialDevice::setStandardSpeed(tio, baud);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        fail(QStringLiteral("cannot set up %1: %2").arg(path, systemError()));
    return fd;
}

// The received bytes as one log line: printable characters as they are,
// CR and LF as \r and \n, anything else as \xHH.
QByteArray visible(const QByteArray &bytes)
{
    // A backslash is doubled so that a received one can't be taken for an escape. The bytes 41 0D
    // 5C B0 07 become A\r\\\xb0\x07: hex digits are lower case and padded to two.
    QByteArray text;
    for (const char ch : bytes) {
        // A plain char may be signed; 0xB0 would then be negative and not come out as two hex
        // digits.
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\r')
            text += "\\r";
        else if (b == '\n')
            text += "\\n";
        else if (b == '\\')
            text += "\\\\";
        else if (b >= 0x20 && b <= 0x7E)
            text += ch;
        else
            text += "\\x" + QByteArray::number(b, 16).rightJustified(2, '0');
    }
    return text;
}

// Makes linkPath a symbolic link to target; replaces an older link there,
// never another kind of file.
void makeLink(const QString &linkPath, const QString &target)
{
    const QByteArray link = QFile::encodeName(linkPath);
    const QFileInfo existing(linkPath);
    // The link test comes first because exists() follows links: it is false for a link whose
    // target is gone, as an earlier run may leave behind, and true for one that still leads
    // somewhere, which would then be refused.
    if (existing.isSymLink()) {
        ::unlink(link.constData());
    } else if (existing.exists()) {
        fail(QStringLiteral("cannot make the link %1: a file of that name exists").arg(linkPath));
    }
    // symlink() never replaces an existing name, so an old link that could not be removed is
    // reported here.
    if (::symlink(QFile::encodeName(target).constData(), link.constData()) != 0)
        fail(QStringLiteral("cannot make the link %1: %2").arg(linkPath, systemError()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kestrel-board"));
    QCoreApplication::setApplicationVersion(AppInfo::version());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated board for Kestrel Terminal: answers the GPIO, ADC, PLC (AWL) and BASIC commands\n"
        "like the boards' firmware. Prints the path of a pseudo-terminal to open as the serial port\n"
        "(in Kestrel Terminal: choose it on \"COM-Settings\" and press \"Open\"). Send HELP for the commands."));
    parser.addHelpOption();
    const QCommandLineOption linkOption(QStringLiteral("link"),
                                        QStringLiteral("Also make a symbolic link <path> to the pseudo-terminal."),
                                        QStringLiteral("path"));
    const QCommandLineOption deviceOption(QStringLiteral("device"),
                                          QStringLiteral("Serve the real serial device <path> instead."),
                                          QStringLiteral("path"));
    const QCommandLineOption baudOption(QStringLiteral("baud"),
                                        QStringLiteral("Baud rate for --device (default 115200)."),
                                        QStringLiteral("rate"), QStringLiteral("115200"));
    const QCommandLineOption verboseOption(QStringList{QStringLiteral("v"), QStringLiteral("verbose")},
                                           QStringLiteral("Log every received byte on standard error."));
    // Not addVersionOption(): its -v would clash with -v for --verbose.
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("Displays version information."));
    parser.addOptions({linkOption, deviceOption, baudOption, verboseOption, versionOption});
    // Ends the program itself for --help and for unknown options.
    parser.process(app);
    if (parser.isSet(versionOption))
        parser.showVersion();
    if (!parser.positionalArguments().isEmpty())
        fail(QStringLiteral("unexpected argument %1 (see --help)").arg(parser.positionalArguments().first()));
    // From here on, a link path means that the board is on a pseudo-terminal.
    if (parser.isSet(linkOption) && parser.isSet(deviceOption))
        fail(QStringLiteral("--link and --device do not go together"));

    // Declared outside the branch so that it lives until main() returns; with --device it stays
    // unopened.
    PseudoTerminal pty;
    int fd = -1;
    QString where;
    if (parser.isSet(deviceOption)) {
        bool ok = false;
        const int baud = parser.value(baudOption).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("--baud takes a number, not '%1'").arg(parser.value(baudOption)));
        where = parser.value(deviceOption);
        fd = openDevice(where, baud);
    } else {
        QString error;
        if (!pty.open(&error))
            fail(QStringLiteral("cannot make a pseudo-terminal: %1").arg(error));
        where = pty.slavePath();
        fd = pty.takeMaster();
    }
    const QString linkPath = parser.value(linkOption);
    if (!linkPath.isEmpty())
        makeLink(linkPath, where);

    // The pipe must exist before the handlers are installed, since they write to it.
    if (::pipe(signalPipe) != 0)
        fail(QStringLiteral("pipe: %1").arg(systemError()));
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    // A signal that comes before exec() is not lost: its byte waits in the pipe until the loop
    // runs. The byte is never read, as the first one already quits.
    QSocketNotifier stopper(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    FirmwareHost host(fd, steadyBoardClock());
    host.firmware().setIdentity("Kestrel board simulator (kestrel-board)");
    if (parser.isSet(verboseOption))
        host.onReceived = [](const QByteArray &bytes) {
            std::fprintf(stderr, "kestrel-board: received %d bytes: %s\n", int(bytes.size()),
                         visible(bytes).constData());
        };
    // Stays 0 when a signal ends the loop. The lambda below changes it by reference, so it has to
    // outlive exec().
    int status = 0;
    QObject::connect(&host, &FirmwareHost::lineLost, &app, [&status, &where](const QString &reason) {
        std::fprintf(stderr, "kestrel-board: lost %s: %s\n", where.toLocal8Bit().constData(),
                     reason.toLocal8Bit().constData());
        status = 2;
        QCoreApplication::quit();
    });

    // Printed only once the host exists, so a script that reads the path can open it at once. The
    // flush matters when the output goes to a pipe, where the line would otherwise sit in the
    // buffer. All other messages go to standard error.
    if (!parser.isSet(deviceOption)) {
        std::printf("%s\n", where.toLocal8Bit().constData());
        std::fflush(stdout);
    }
    std::fprintf(stderr, "kestrel-board: simulated board on %s%s (Ctrl+C ends)\n", where.toLocal8Bit().constData(),
                 linkPath.isEmpty() ? "" : QStringLiteral(", link %1").arg(linkPath).toLocal8Bit().constData());
    // The link is the better name to type in, as it stays the same from run to run.
    if (!parser.isSet(deviceOption))
        std::fprintf(stderr, "kestrel-board: in Kestrel Terminal, type %s into the port list on "
                             "\"COM-Settings\" and press \"Open\"\n",
                     (linkPath.isEmpty() ? where : linkPath).toLocal8Bit().constData());

    app.exec();
    // Reached after a signal and after a lost line alike; the link would otherwise point to a
    // terminal that is gone.
    if (!linkPath.isEmpty())
        ::unlink(QFile::encodeName(linkPath).constData());
    return status;
}
