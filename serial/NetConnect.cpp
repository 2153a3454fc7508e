// SPDX-License-Identifier: MIT
#include "serial/NetConnect.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/KError.h"
#include "serial/NetAddress.h"
#include "serial/NetWait.h"

namespace NetConnect {

QString timedOutText() { return QString::fromUtf8("Zeitüberschreitung: keine Antwort in 3 s"); }
QString cancelledText() { return QString::fromUtf8("Verbindungsaufbau abgebrochen"); }

namespace {

// Call it only for an outcome other than Done: whatever is not Cancelled is reported as a
// time-out.
[[noreturn]] void failStep(NetWait::Outcome outcome)
{
    raise(outcome == NetWait::Cancelled ? cancelledText() : timedOutText());
}

// Waits for Qt's lookup through NetWait and gives back at least one address, or raises.
QList<QHostAddress> resolve(const QString &host, NetWait &wait, qint64 deadlineMs)
{
    QHostAddress literal;
    // An address in figures needs no lookup.
    if (literal.setAddress(host))
        return {literal};
    QHostInfo info;
    bool resolved = false;
    // The callback is tied to this object, which is destroyed before the variables the callback
    // writes to. An answer that comes late therefore finds no receiver.
    QObject receiver;
    const int id = QHostInfo::lookupHost(host, &receiver, [&](const QHostInfo &answer) {
        info = answer;
        resolved = true;
        wait.wake();
    });
    const NetWait::Outcome outcome = wait.until([&] { return resolved; }, deadlineMs);
    if (outcome != NetWait::Done) {
        // The lookup is given up before the raise unwinds the locals its callback refers to.
        QHostInfo::abortHostLookup(id);
        failStep(outcome);
    }
    if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
        raise(QString::fromUtf8("Name nicht auflösbar: %1").arg(info.errorString()));
    return info.addresses();
}

// Fills out for the address's family and returns the length that connect() needs with it.
socklen_t socketAddress(const QHostAddress &address, quint16 port, sockaddr_storage &out)
{
    std::memset(&out, 0, sizeof out);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&out);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, 16);
        in6->sin6_scope_id = address.scopeId().toUInt();
        return sizeof(sockaddr_in6);
    }
    auto *in4 = reinterpret_cast<sockaddr_in *>(&out);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(port);
    // toIPv4Address() gives the host's byte order, the socket wants the network's.
    in4->sin_addr.s_addr = htonl(address.toIPv4Address());
    return sizeof(sockaddr_in);
}

// Connects one address: the descriptor, or -1 with the system's error.
int connectOne(const QHostAddress &address, quint16 port, NetWait &wait, qint64 deadlineMs, int &error)
{
    sockaddr_storage sa;
    const socklen_t length = socketAddress(address, port, sa);
    const int fd = ::socket(sa.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Closes the descriptor on each early return and also when failStep() raises.
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } guard{fd};
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&sa), length) != 0) {
        // EINPROGRESS is the normal answer of a non-blocking socket; the connection goes on and
        // the notifier tells when it is settled.
        if (errno != EINPROGRESS) {
            error = errno;
            return -1;
        }
        bool answered = false;
        QSocketNotifier writable(fd, QSocketNotifier::Write);
        QObject::connect(&writable, &QSocketNotifier::activated, [&] {
            // A connected socket stays writable, so the notifier would fire again and again.
            writable.setEnabled(false);
            answered = true;
            wait.wake();
        });
        const NetWait::Outcome outcome = wait.until([&] { return answered; }, deadlineMs);
        if (outcome != NetWait::Done)
            failStep(outcome);
        // Writable only means that the attempt is over. SO_ERROR says how it ended, with 0 for
        // connected.
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        if (error != 0)
            return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    // From here the caller owns the descriptor, and the guard must leave it open.
    guard.fd = -1;
    return fd;
}

} // namespace

// The deadline is shared by the lookup and all addresses. An address that refuses leads on to the
// next one, but a time-out or a cancel raises out of the loop. If none connects, the error of the
// last one tried is reported.
int connect(const NetAddress &address, NetWait &wait, qint64 deadlineMs)
{
    int error = ECONNREFUSED;
    for (const QHostAddress &host : resolve(address.host, wait, deadlineMs)) {
        const int fd = connectOne(host, address.port, wait, deadlineMs, error);
        if (fd >= 0)
            return fd;
    }
    raise(systemReason(error));
}

} // namespace NetConnect
