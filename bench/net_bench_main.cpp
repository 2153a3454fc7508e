// SPDX-License-Identifier: MIT
// kestrel-net-bench [ROUND_TRIPS [FLOOD_MB]]
//
// What a network port costs, against ser2net on loopback (Debian packages
// ser2net and socat):
//  - ROUND_TRIPS (1000) GPIO_RD round trips with kestrel-board, first on its
//    pseudo-terminal directly, then through ser2net with RFC 2217: the mean
//    and median time per round trip and what the network adds, at the
//    port's device (what the program reads and writes through);
//  - a flood of FLOOD_MB (20) MB of board lines written into a pseudo-terminal
//    that ser2net serves, received by the port component (RFC 2217 and plain
//    TCP) and by socat as the client of the plain TCP port (the anchor;
//    socat speaks no Telnet): MB/s, best of three.
// Prints "run key=value ..." lines.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Ser2net.h"
#include "base/BaseContext.h"
#include "base/KError.h"
#include "serial/NetWait.h"
#include "serial/PortDevice.h"
#include "serial/SerialContext.h"
#include "serial/TComPortN.h"

namespace {

QString boardProgram()
{
    const QString dir = qEnvironmentVariable("KESTREL_BUILD_DIR", QCoreApplication::applicationDirPath() + "/..");
    return dir + QStringLiteral("/tools/kestrel-board/kestrel-board");
}

// Waits for the descriptor and reads until the answer's line end.
bool readAnswer(PortDevice &device)
{
    char buffer[256];
    for (;;) {
        pollfd p{device.descriptor(), POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0)
            return false;
        const ssize_t n = device.read(buffer, sizeof buffer);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (n <= 0)
            return false;
        if (buffer[n - 1] == '\n')
            return true;
    }
}

void roundTrips(const char *kind, const QString &name, int count, double &meanUs)
{
    NetWait wait;
    std::unique_ptr<PortDevice> device = openPortDevice(name, 115200, wait);
    static const char command[] = "GPIO_RD_A00\r";
    std::vector<double> us;
    us.reserve(size_t(count));
    for (int i = 0; i < count + 20; ++i) { // the first 20 warm up
        QElapsedTimer t;
        t.start();
        if (device->write(command, sizeof command - 1) != ssize_t(sizeof command - 1) || !readAnswer(*device)) {
            std::printf("run kind=%s failed_at=%d\n", kind, i);
            return;
        }
        if (i >= 20)
            us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    double sum = 0;
    for (double v : us)
        sum += v;
    std::sort(us.begin(), us.end());
    meanUs = sum / double(us.size());
    std::printf("run kind=%s round_trips=%d mean_us=%.1f median_us=%.1f p99_us=%.1f\n", kind, count, meanUs,
                us[us.size() / 2], us[us.size() * 99 / 100]);
}

QByteArray floodPattern()
{
    QByteArray lines;
    for (int i = 0; lines.size() < (1 << 20); ++i)
        lines += "ADC_RD_" + QByteArray(1, char('A' + i % 3)) + QByteArray::number(i % 16).rightJustified(2, '0') + "=" +
                 QByteArray::number((i * 37) % 4096) + "\r\n";
    return lines;
}

// Writes bytes into the pseudo-terminal's master as fast as it takes them.
void flood(int master, qint64 bytes)
{
    static const QByteArray pattern = floodPattern();
    qint64 left = bytes;
    while (left > 0) {
        const ssize_t n = ::write(master, pattern.constData(), size_t(qMin<qint64>(left, pattern.size())));
        if (n > 0)
            left -= n;
        else if (n < 0 && errno != EINTR && errno != EAGAIN)
            return;
    }
}

double floodThroughPort(const QString &name, int master, qint64 bytes)
{
    TComPortN port(QStringLiteral("ComPort"));
    port.setPort(name);
    port.Open();
    qint64 got = 0;
    QObject::connect(&port, &TComPortN::RxChar, [&](int n) {
        port.Discard(n);
        got += n;
    });
    QThread::msleep(100); // ser2net opens the device
    QElapsedTimer t;
    t.start();
    std::thread writer(flood, master, bytes);
    while (got < bytes && t.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double s = t.nsecsElapsed() / 1e9;
    writer.join();
    port.Close();
    return got < bytes ? 0.0 : bytes / 1e6 / s;
}

double floodThroughSocat(quint16 port, int master, qint64 bytes)
{
    QProcess socat;
    socat.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("TCP:127.0.0.1:%1").arg(port),
                                          QStringLiteral("STDOUT")});
    if (!socat.waitForStarted(5000))
        return 0.0;
    QThread::msleep(200); // connected, and ser2net opened the device
    QElapsedTimer t;
    t.start();
    std::thread writer(flood, master, bytes);
    qint64 got = 0;
    while (got < bytes && t.elapsed() < 30000) {
        socat.waitForReadyRead(50);
        got += socat.readAllStandardOutput().size();
    }
    const double s = t.nsecsElapsed() / 1e9;
    writer.join();
    socat.terminate();
    socat.waitForFinished(3000);
    return got < bytes ? 0.0 : bytes / 1e6 / s;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BaseContext base;
    SerialContext serial;
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const qint64 floodBytes = qint64(argc > 2 ? std::atoi(argv[2]) : 20) * 1000000;
    if (!Ser2net::unavailable().isEmpty()) {
        std::printf("skip reason=\"%s\"\n", qPrintable(Ser2net::unavailable()));
        return 0;
    }
    try {
        QProcess board;
        board.start(boardProgram(), {});
        board.waitForStarted(5000);
        board.waitForReadyRead(5000);
        const QString pty = QString::fromLocal8Bit(board.readLine()).trimmed();
        double direct = 0, net = 0;
        roundTrips("pty", pty, count, direct);
        {
            Ser2net server(pty);
            if (!server.start())
                raise(QStringLiteral("ser2net did not start"));
            roundTrips("rfc2217", server.rfc2217Url(), count, net);
        }
        std::printf("run kind=added_by_rfc2217 added_us_per_round_trip=%.1f\n", net - direct);
        board.terminate();
        board.waitForFinished(3000);

        int master = -1, slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
            raise(systemReason(errno));
        termios tio{};
        ::tcgetattr(slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
        Ser2net server(QString::fromLocal8Bit(ptsname(master)));
        if (!server.start())
            raise(QStringLiteral("ser2net did not start"));
        struct Client {
            const char *kind;
            std::function<double()> run;
        };
        const Client clients[] = {
            {"socat_raw", [&] { return floodThroughSocat(quint16(server.rawUrl().section(':', -1).toUInt()), master, floodBytes); }},
            {"port_raw", [&] { return floodThroughPort(server.rawUrl(), master, floodBytes); }},
            {"port_rfc2217", [&] { return floodThroughPort(server.rfc2217Url(), master, floodBytes); }},
        };
        for (const Client &c : clients) {
            double best = 0;
            for (int round = 0; round < 3; ++round) {
                QThread::msleep(500); // ser2net lets go of the device after the last client
                const double rate = c.run();
                std::printf("round kind=%s mb_per_s=%.1f\n", c.kind, rate);
                std::fflush(stdout);
                best = std::max(best, rate);
            }
            std::printf("run kind=flood_%s mb=%lld best_mb_per_s=%.1f\n", c.kind, floodBytes / 1000000, best);
            std::fflush(stdout);
        }
        ::close(slave);
        ::close(master);
    } catch (const KError &e) {
        std::printf("failed reason=\"%s\"\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
