// SPDX-License-Identifier: MIT
// A board served over the network by ser2net, which nobody here wrote: every
// byte value passes the Telnet stream both ways, the rate and framing chosen
// in the window reach the device behind the server, and a server that goes away
// and comes back is a lost device that Auto-Reconnect opens again, with the
// ADC scan going on.

#include <QtTest>

#include <termios.h>
#include <fcntl.h>
#include <unistd.h>

#include "BoardProcess.h"
#include "GroundContext.h"
#include "Ser2net.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "widgets/TLedCheck.h"
#include "serial/TComPortN.h"
#include "terminal/AdcPage.h"
#include "terminal/TerminalTab.h"
#include "widgets/TStatusBar.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The settings of the device behind the server, read on its own path.
bool deviceSettings(const QString &path, termios &tio)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool ok = ::tcgetattr(fd, &tio) == 0;
    ::close(fd);
    return ok;
}
QByteArray allValues()
{
    QByteArray out;
    for (int v = 0; v < 256; ++v)
        out.append(char(v));
    return out;
}
// What the port received until it holds n bytes (or the time is up).
QByteArray receive(TComPortN &port, int n, int timeoutMs = 10000)
{
    QByteArray got;
    QElapsedTimer waited;
    waited.start();
    while (got.size() < n && waited.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QByteArray chunk(port.InputCount(), Qt::Uninitialized);
        chunk.resize(port.Read(chunk.data(), int(chunk.size())));
        got += chunk;
    }
    return got;
}
} // namespace

class NetPortTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        const QString why = Ser2net::unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    // The board's loopback sends back every byte it gets: all 256 values,
    // IAC (0xFF) and the Telnet commands' values among them, come back as they went.
    void everyByteValueLoopsBack_data()
    {
        QTest::addColumn<bool>("telnet");
        QTest::newRow("rfc2217") << true;
        QTest::newRow("socket") << false;
    }
    void everyByteValueLoopsBack()
    {
        QFETCH(bool, telnet);
        GroundContext context;
        qputenv("KESTREL_BOARD_OVER", "");
        BoardProcess board;
        Ser2net server(board.path());
        QVERIFY(server.start());
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(telnet ? server.rfc2217Url() : server.rawUrl());
        port.Open();
        QVERIFY(port.Connected());
        port.Write("ECHO_ON\r", 8);
        QVERIFY(receive(port, 1, 5000).size() > 0); // the board's answer
        QTest::qWait(100);
        receive(port, 1 << 20, 100);
        // Every value twice, then IAC before Telnet's own commands: a stream
        // that does not double IAC loses these to the server.
        const QByteArray values = allValues() + allValues() + QByteArray::fromHex("ffffff fb01 fff0 fffa fffd2c ff");
        port.Write(values.constData(), int(values.size()));
        const QByteArray back = receive(port, int(values.size()));
        QCOMPARE(back.toHex(' '), values.toHex(' '));
        port.Write("\rECHO_OFF\r", 10);
        port.Close();
    }

    // The rate chosen on "COM-Settings" and the line's stop bits reach the
    // device: ser2net opened it at 9600 with two stop bits. (A pseudo-terminal
    // keeps no parity or data size of its own, so only these show there.)
    void settingsReachTheDevice_data()
    {
        QTest::addColumn<int>("position"); // in "Baudrate"; -1: user defined
        QTest::addColumn<QString>("userRate");
        QTest::addColumn<int>("speed");
        QTest::newRow("19200 standard") << 3 << QString() << int(B19200);
        QTest::newRow("115200 standard") << 6 << QString() << int(B115200);
        QTest::newRow("230400 user defined") << -1 << QStringLiteral("230400") << int(B230400);
    }
    void settingsReachTheDevice()
    {
        QFETCH(int, position);
        QFETCH(QString, userRate);
        QFETCH(int, speed);
        FormFixture f(FormFixture::Time::System);
        qputenv("KESTREL_BOARD_OVER", "");
        BoardProcess board;
        Ser2net server(board.path(), QStringLiteral("9600n82"));
        QVERIFY(server.start());
        ComSettingsTab &settings = *f.form->comSettings;
        if (position >= 0) {
            settings.RB_Std->click();
            settings.CB_Baud->setCurrentIndex(position);
        } else {
            settings.RB_User->click();
            settings.ED_UserBaud->setText(userRate);
        }
        FormFixture::typePortName(settings.CB_ComPort, server.rfc2217Url());
        settings.Btn_ComOpen->click();
        QVERIFY(f.form->LED_Comport->Checked());
        termios tio{};
        QVERIFY(deviceSettings(board.path(), tio));
        QCOMPARE(int(cfgetospeed(&tio)), speed);
        QCOMPARE(int(tio.c_cflag & CSTOPB), 0);
        QCOMPARE(f.errors(), QStringList());
    }

    // ser2net stopped while the ADC scan runs: the port is lost and waited
    // for; started again on the same port, it is opened again and the scan
    // goes on.
    void serverBackWithAutoReconnect()
    {
        FormFixture f(FormFixture::Time::System);
        qputenv("KESTREL_BOARD_OVER", "");
        BoardProcess board;
        Ser2net server(board.path());
        QVERIFY(server.start());
        ComSettingsTab &settings = *f.form->comSettings;
        settings.CB_Reconnect->click();
        FormFixture::typePortName(settings.CB_ComPort, server.rfc2217Url());
        settings.Btn_ComOpen->click();
        QVERIFY(f.form->LED_Comport->Checked());
        f.form->terminal->Terminal_EN->setChecked(true);
        AdcPage &adc = *f.form->terminal->TabSheet6;
        adc.ADC[13]->setChecked(true); // C03, a ramp
        adc.ADC_Cyc->setChecked(true);
        auto moves = [&] {
            QSet<int> seen;
            QElapsedTimer waited;
            waited.start();
            while (seen.size() < 3 && waited.elapsed() < 20000) {
                FormFixture::pump(10);
                seen << adc.ProgressBar[13]->value();
            }
            return seen.size() >= 3;
        };
        QVERIFY(moves());
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!f.form->LED_Comport->Checked(), 10000);
        QTRY_COMPARE(f.form->StatusBar->panelText(0),
                     QString::fromUtf8("warte auf Gerät 127.0.0.1:%1").arg(server.rfc2217Port()));
        QVERIFY(server.start());
        QTRY_VERIFY_WITH_TIMEOUT(f.form->LED_Comport->Checked(), 15000);
        QVERIFY(moves());
        adc.ADC_Cyc->setChecked(false);
        QCOMPARE(f.ui.messages.size(), 0);
        QCOMPARE(f.errors(), QStringList());
    }
};

QTEST_MAIN(NetPortTest)
#include "test_net_port.moc"
