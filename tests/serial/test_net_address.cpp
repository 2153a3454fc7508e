// SPDX-License-Identifier: MIT
// The names of network ports: which port names are network ports at all,
// how one is taken apart (IPv6 in brackets, the scheme in any case), which
// are malformed and why, and how the port is named to the user.

#include <QtTest>

#include "serial/NetAddress.h"

// Checks the parsing of network port names by a table, working on strings alone, so no connection
// is opened. Qt Test calls parse_data() first and then runs parse() once for each row, with a
// fresh address and reason every time. The rows fall into three groups: well-formed names, names
// with a network scheme but a malformed rest, and names that are not network ports at all.
class NetAddressTest : public QObject {
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // Holds the expected endpoint() text where ok is true, and the expected reason for the
        // refusal where it is false.
        QTest::addColumn<QString>("endpointOrWhy");
        // Stored as int because the "kind" column is declared int, and Qt Test insists that a
        // value's type matches its column.
        const int rfc = NetAddress::Rfc2217, raw = NetAddress::Raw;
        QTest::newRow("rfc2217 by name") << "rfc2217://lab-pc:7000" << true << true << rfc << "lab-pc" << 7000
                                         << "lab-pc:7000";
        QTest::newRow("socket by IPv4") << "socket://127.0.0.1:4001" << true << true << raw << "127.0.0.1" << 4001
                                        << "127.0.0.1:4001";
        QTest::newRow("IPv6 in brackets") << "rfc2217://[::1]:65535" << true << true << rfc << "::1" << 65535
                                          << "[::1]:65535";
        QTest::newRow("scheme in capitals") << "RFC2217://host:1" << true << true << rfc << "host" << 1 << "host:1";
        // From here on ok is false, so the 0, "" and 0 for kind, host and port only fill the
        // columns; parse() returns before comparing them.
        QTest::newRow("no port") << "rfc2217://host" << true << false << 0 << "" << 0 << "Host:Port erwartet";
        // The last colon could pass for the one before a port, yet the name must be refused, not
        // read as host "::1" with port 7000.
        QTest::newRow("IPv6 without brackets") << "socket://::1:7000" << true << false << 0 << "" << 0
                                               << "Host:Port erwartet";
        QTest::newRow("bracket not closed") << "socket://[::1:7000" << true << false << 0 << "" << 0
                                            << "IPv6-Adresse in [ ] mit :Port erwartet";
        QTest::newRow("port 0") << "socket://host:0" << true << false << 0 << "" << 0
                                << QString::fromUtf8("Port 0 ungültig (1 … 65535)");
        // One past the largest port; narrowed to 16 bits before the range check, 65536 would turn
        // into 0.
        QTest::newRow("port too large") << "socket://host:65536" << true << false << 0 << "" << 0
                                        << QString::fromUtf8("Port 65536 ungültig (1 … 65535)");
        // QString's own number conversion accepts a leading plus, so a port of digits only needs a
        // stricter check.
        QTest::newRow("port with sign") << "socket://host:+80" << true << false << 0 << "" << 0
                                        << QString::fromUtf8("Port +80 ungültig (1 … 65535)");
        QTest::newRow("path after the port") << "socket://host:80/x" << true << false << 0 << "" << 0
                                             << QString::fromUtf8("Port 80/x ungültig (1 … 65535)");
        QTest::newRow("no host") << "rfc2217://:7000" << true << false << 0 << "" << 0 << "Host fehlt";
        QTest::newRow("a device") << "/dev/ttyACM0" << false << false << 0 << "" << 0 << "keine Netzadresse";
        QTest::newRow("a port list name") << "COM3" << false << false << 0 << "" << 0 << "keine Netzadresse";
        QTest::newRow("another scheme") << "telnet://host:23" << false << false << 0 << "" << 0
                                        << "keine Netzadresse";
    }
    void parse()
    {
        QFETCH(QString, name);
        QFETCH(bool, network);
        QFETCH(bool, ok);
        QFETCH(int, kind);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, endpointOrWhy);
        QCOMPARE(NetAddress::isNetworkName(name), network);
        NetAddress address;
        QString why;
        QCOMPARE(NetAddress::parse(name, address, why), ok);
        if (!ok) {
            QCOMPARE(why, endpointOrWhy);
            return;
        }
        QCOMPARE(int(address.kind), kind);
        QCOMPARE(address.host, host);
        QCOMPARE(int(address.port), port);
        // The brackets taken off the host come back here: host "::1" with port 65535 gives
        // "[::1]:65535".
        QCOMPARE(address.endpoint(), endpointOrWhy);
    }
};

QTEST_GUILESS_MAIN(NetAddressTest)
#include "test_net_address.moc"
