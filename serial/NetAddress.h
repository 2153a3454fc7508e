// SPDX-License-Identifier: MIT
#pragma once
// The name of a network port: "rfc2217://host:port" (a serial port served
// with the Telnet com-port option, whose rate and framing the program sets)
// or "socket://host:port" (a plain TCP stream, bytes as they are). The host
// is a name, an IPv4 address or an IPv6 address in brackets ([::1]). Any
// other port name is a device.

#include <QString>

struct NetAddress {
    enum Kind { Rfc2217, Raw };
    Kind kind = Raw;
    QString host;
    quint16 port = 0;

    // Whether name is a network port's name (well formed or not).
    static bool isNetworkName(const QString &name);
    // Takes a network port's name apart; false, with why, when it is malformed.
    static bool parse(const QString &name, NetAddress &address, QString &why);
    // "host:port" ("[v6]:port"): how the port is named to the user.
    QString endpoint() const;
};
