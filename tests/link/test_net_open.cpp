// SPDX-License-Identifier: MIT
// Opening a network port that cannot be had, as a user does it (the name
// typed into the port field, "Open"): a refused connection, a name that does
// not resolve, a host that takes the connection but never answers, one that
// never completes it, and a malformed name each end in the open failure box
// with the reason, within the time-out; the window's timers go on meanwhile.
// A server whose answers do not fit what was asked fails the open too; a
// send the socket takes in parts keeps every doubled IAC whole.

#include <QtTest>

#include <algorithm>

#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FormFixture.h"
#include "FlawedServer.h"
#include "Ser2net.h"
#include "base/KError.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"

namespace {
// A loopback port that listens and never accepts: the kernel completes the
// first connection and says nothing more; with its queue held full by
// `fill`, a further connection is never completed.
class SilentHost {
public:
    explicit SilentHost(bool fill)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        ::bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &size);
        port_ = ntohs(a.sin_port);
        if (fill) {
            filler_ = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(filler_, reinterpret_cast<sockaddr *>(&a), sizeof a);
        }
    }
    ~SilentHost()
    {
        if (filler_ >= 0)
            ::close(filler_);
        ::close(listener_);
    }
    quint16 port() const { return port_; }

private:
    int listener_ = -1;
    int filler_ = -1;
    quint16 port_ = 0;
};
} // namespace

class NetOpenTest : public QObject {
    Q_OBJECT
private slots:
    void failureBoxWithTheReason_data()
    {
        QTest::addColumn<QString>("name"); // %1: the silent host's port
        QTest::addColumn<bool>("fill");
        QTest::addColumn<QString>("reason"); // alternatives split by |
        QTest::addColumn<bool>("waits");     // the time-out, or at once
        const QString refused = QStringLiteral("rfc2217://127.0.0.1:%1").arg(Ser2net::freePort());
        QTest::newRow("refused") << refused << false << systemReason(ECONNREFUSED) << false;
        QTest::newRow("refused, plain TCP") << QString(refused).replace(QStringLiteral("rfc2217"), QStringLiteral("socket"))
                                            << false << systemReason(ECONNREFUSED) << false;
        // A resolver that asks an unreachable name server takes longer than
        // the open may: then the time-out is the reason.
        QTest::newRow("unknown host") << QStringLiteral("rfc2217://kestrel-no-such-board.invalid:7000") << false
                                      << QString::fromUtf8("Name nicht auflösbar|Zeitüberschreitung") << false;
        QTest::newRow("silent host") << QStringLiteral("rfc2217://127.0.0.1:%1") << false
                                     << QString::fromUtf8("der Server antwortet nicht auf RFC 2217 in 3 s") << true;
        QTest::newRow("connection never completed") << QStringLiteral("socket://127.0.0.1:%1") << true
                                                    << QString::fromUtf8("Zeitüberschreitung: keine Antwort in 3 s")
                                                    << true;
        QTest::newRow("IPv6, refused") << QStringLiteral("rfc2217://[::1]:%1") << false
                                          << systemReason(ECONNREFUSED) << false; // the host listens on IPv4 only
        QTest::newRow("no port") << QStringLiteral("rfc2217://127.0.0.1") << false
                                 << QString::fromUtf8("Host:Port erwartet") << false;
        QTest::newRow("port out of range") << QStringLiteral("socket://127.0.0.1:70000") << false
                                           << QString::fromUtf8("Port 70000 ungültig") << false;
    }
    void failureBoxWithTheReason()
    {
        QFETCH(QString, name);
        QFETCH(bool, fill);
        QFETCH(QString, reason);
        QFETCH(bool, waits);
        FormFixture f(FormFixture::Time::System);
        SilentHost host(fill);
        const QString port = name.contains(QLatin1String("%1")) ? name.arg(host.port()) : name;
        int ticks = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
        beat.start(20);
        QElapsedTimer took;
        took.start();
        FormFixture::typePortName(f.form->comSettings->CB_ComPort, port);
        f.form->comSettings->Btn_ComOpen->click();
        const qint64 ms = took.elapsed();
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.ui.messages[0].text, QString::fromUtf8("Error : Port konnte nicht geöffnet werden"));
        QVERIFY2(f.ui.messages[0].detail.startsWith(port + QStringLiteral(": ")), qPrintable(f.ui.messages[0].detail));
        const QStringList reasons = reason.split(QLatin1Char('|'));
        QVERIFY2(std::any_of(reasons.begin(), reasons.end(),
                             [&](const QString &r) { return f.ui.messages[0].detail.contains(r); }),
                 qPrintable(f.ui.messages[0].detail));
        QVERIFY2(ms < 4500, qPrintable(QString::number(ms)));
        if (waits) {
            QVERIFY2(ms >= 2900, qPrintable(QString::number(ms)));
            // The event loop ran while the open waited.
            QVERIFY2(ticks >= 30, qPrintable(QString::number(ticks)));
        }
    }

    // The server's answers are checked: what it does not take fails the
    // open, naming what it reported.
    void serverAnswersChecked_data()
    {
        QTest::addColumn<int>("flaw");
        QTest::addColumn<QString>("reason");
        QTest::newRow("option refused") << int(FlawedServer::RefusesOption)
                                        << QString::fromUtf8("der Server bietet keine COM-PORT-OPTION (RFC 2217)");
        QTest::newRow("other rate") << int(FlawedServer::OtherRate)
                                    << QString::fromUtf8("Baudrate 115200 nicht möglich: der Server meldet 9600");
        QTest::newRow("seven data bits") << int(FlawedServer::SevenBits)
                                         << QString::fromUtf8("Datenbits vom Server abgelehnt (Antwort 07)");
        QTest::newRow("even parity") << int(FlawedServer::EvenParity)
                                     << QString::fromUtf8("Parität vom Server abgelehnt (Antwort 03)");
        QTest::newRow("framing never answered")
            << int(FlawedServer::NoFraming)
            << QString::fromUtf8("Zeitüberschreitung: der Server antwortet nicht auf RFC 2217 in 3 s");
    }
    void serverAnswersChecked()
    {
        QFETCH(int, flaw);
        QFETCH(QString, reason);
        FormFixture f(FormFixture::Time::System);
        FlawedServer server{FlawedServer::Flaw(flaw)};
        const QString port = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port());
        FormFixture::typePortName(f.form->comSettings->CB_ComPort, port);
        f.form->comSettings->Btn_ComOpen->click();
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.ui.messages[0].detail, port + QStringLiteral(": ") + reason);
    }

    // What the server sends while the line is being set up is data like any
    // other: announced once the port is open, with nothing more arriving.
    void dataDuringTheSetUpIsAnnounced()
    {
        FormFixture f(FormFixture::Time::System);
        FlawedServer server(FlawedServer::TalksFirst);
        TComPortN port(QStringLiteral("net"));
        QByteArray got;
        connect(&port, &TComPortN::RxChar, [&](int n) {
            QByteArray chunk(n, Qt::Uninitialized);
            got += chunk.left(port.Read(chunk.data(), n));
        });
        port.setPort(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port()));
        port.Open();
        QVERIFY(port.Connected());
        QTRY_COMPARE(got, QByteArray("BOOT\r\n"));
        port.Close();
    }

    // A send larger than the socket takes at once, of IACs behind one plain
    // byte, so that the socket's partial writes cut doubled IACs in half:
    // every byte the port reports taken reaches the server whole, once.
    void partialWritesKeepEveryIacWhole()
    {
        FormFixture f(FormFixture::Time::System);
        FlawedServer server(FlawedServer::None);
        TComPortN port(QStringLiteral("net"));
        port.setPort(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port()));
        port.Open();
        QVERIFY(port.Connected());
        const qsizetype before = server.received().size();
        const QByteArray data = QByteArray("A") + QByteArray(8 << 20, '\xff');
        int sent = 0;
        int fullQueues = 0;
        QElapsedTimer took;
        took.start();
        while (sent < data.size() && took.elapsed() < 60000) {
            // The server reads only while the test waits: the socket fills.
            const int n = port.WriteSome(data.constData() + sent, int(data.size()) - sent).taken;
            sent += n;
            if (n == 0) {
                ++fullQueues;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
        }
        QCOMPARE(sent, int(data.size()));
        QVERIFY(fullQueues > 0); // the socket did fill
        const QByteArray expected = QByteArray("A") + QByteArray(2 * (8 << 20), '\xff');
        QTRY_VERIFY_WITH_TIMEOUT(server.received().size() - before >= expected.size(), 30000);
        QTest::qWait(50);
        QCOMPARE(server.received().size() - before, expected.size());
        QVERIFY(server.received().mid(before) == expected);
        port.Close();
    }
};

QTEST_MAIN(NetOpenTest)
#include "test_net_open.moc"
