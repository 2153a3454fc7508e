// SPDX-License-Identifier: MIT
#include "Ser2net.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// With folders given, findExecutable searches just these and not PATH, so ser2net is found even
// where a user's PATH leaves out the sbin folders.
QString program()
{
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/sbin"), QStringLiteral("/usr/local/sbin")});
}

// Whether something listens on 127.0.0.1:port (read from the kernel's table,
// so that no probe connects and makes ser2net open the device).
bool listening(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Field 1 is the local address, field 3 the socket state, where 0A means listening. The
        // size check passes over the empty piece after the last newline.
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}
} // namespace

QString Ser2net::unavailable()
{
    return program().isEmpty() ? QStringLiteral("ser2net is not installed (Debian package ser2net)") : QString();
}

// Binds with port 0, which makes the kernel choose a free port, and asks the socket which one it
// got. The socket is closed again so that ser2net can bind the number; the result is 0 when bind
// or getsockname fails.
quint16 Ser2net::freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

Ser2net::Ser2net(const QString &devicePath, const QString &deviceSettings)
    : device_(devicePath), settings_(deviceSettings), rfc2217Port_(freePort()), rawPort_(freePort())
{
    process_.setProcessChannelMode(QProcess::MergedChannels);
}

Ser2net::~Ser2net() { stop(); }

bool Ser2net::start()
{
    const QString config = dir_.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // No pause after each character (it waits at least a millisecond
    // otherwise); a new client takes the port over from an old one.
    const QString connection = QStringLiteral("connection: &%1\n"
                                              "  accepter: %2tcp,127.0.0.1,%3\n"
                                              "  connector: serialdev,%4,%5,local\n"
                                              "  options:\n"
                                              "    kickolduser: true\n"
                                              "    chardelay: false\n");
    // The two-string arg() fills %1 and %2 together, the port then takes the lowest marker left,
    // %3, and the last call fills %4 and %5. Keep this order when adding a marker.
    file.write(connection.arg(QStringLiteral("rfc2217"), QStringLiteral("telnet(rfc2217),"))
                   .arg(rfc2217Port_)
                   .arg(device_, settings_)
                   .toUtf8());
    file.write(connection.arg(QStringLiteral("raw"), QString()).arg(rawPort_).arg(device_, settings_).toUtf8());
    file.close();
    // -n keeps ser2net in the foreground, so that process_ stays the server itself and stop() can
    // end it.
    process_.start(program(), {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config,
                               QStringLiteral("-P"), dir_.filePath(QStringLiteral("ser2net.pid"))});
    if (!process_.waitForStarted(5000))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000 && process_.state() == QProcess::Running) {
        if (listening(rfc2217Port_) && listening(rawPort_))
            return true;
        QThread::msleep(20);
    }
    // A process that started but did not listen in time is not ended here; stop(), which the
    // destructor calls too, does that.
    return false;
}

void Ser2net::stop()
{
    // Lets a test call stop() itself before the destructor does so again.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}
