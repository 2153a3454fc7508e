// SPDX-License-Identifier: MIT
#include "serial/NetAddress.h"

namespace {
const QLatin1String kRfc2217("rfc2217://");
const QLatin1String kSocket("socket://");
} // namespace

bool NetAddress::isNetworkName(const QString &name)
{
    return name.startsWith(kRfc2217, Qt::CaseInsensitive) || name.startsWith(kSocket, Qt::CaseInsensitive);
}

// Writes to address only once every check has passed, so on false it keeps its old contents.
bool NetAddress::parse(const QString &name, NetAddress &address, QString &why)
{
    const bool rfc = name.startsWith(kRfc2217, Qt::CaseInsensitive);
    if (!rfc && !name.startsWith(kSocket, Qt::CaseInsensitive)) {
        why = QString::fromUtf8("keine Netzadresse");
        return false;
    }
    // Options after the address (pyserial's "?logging=…") are not taken.
    const QString rest = name.mid(rfc ? kRfc2217.size() : kSocket.size());
    QString host;
    QString port;
    if (rest.startsWith(QLatin1Char('['))) {
        const int close = int(rest.indexOf(QLatin1Char(']')));
        // The colon must follow the bracket directly. At the end of the text mid() gives an empty
        // string, which is refused as well.
        if (close < 0 || rest.mid(close + 1, 1) != QLatin1String(":")) {
            why = QString::fromUtf8("IPv6-Adresse in [ ] mit :Port erwartet");
            return false;
        }
        // For "[::1]:2217" close is 4, so the host is "::1" and the port text starts at 6.
        host = rest.mid(1, close - 1);
        port = rest.mid(close + 2);
    } else {
        const int colon = int(rest.lastIndexOf(QLatin1Char(':')));
        // A second colon is refused, since in a bare IPv6 address the port could not be told
        // apart.
        if (colon < 0 || rest.indexOf(QLatin1Char(':')) != colon) {
            why = QString::fromUtf8("Host:Port erwartet");
            return false;
        }
        host = rest.left(colon);
        port = rest.mid(colon + 1);
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    // The range is checked before the cast to quint16 below, which would turn 65536 into 0.
    if (!ok || number == 0 || number > 65535 || port.startsWith(QLatin1Char('+'))) {
        why = QString::fromUtf8("Port %1 ungültig (1 … 65535)").arg(port);
        return false;
    }
    if (host.isEmpty() || host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('?'))) {
        why = QString::fromUtf8("Host fehlt");
        return false;
    }
    address.kind = rfc ? Rfc2217 : Raw;
    address.host = host;
    address.port = quint16(number);
    return true;
}

QString NetAddress::endpoint() const
{
    // The host is stored without brackets, so an IPv6 address gets them back here.
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}
