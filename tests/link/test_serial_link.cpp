// SPDX-License-Identifier: MIT
// Opening and closing the port and sending command lines, against a real
// pseudo-terminal standing in for the board.

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include "FormFixture.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "link/DebugTab.h"
#include "link/RxDispatcher.h"
#include "link/SerialLink.h"
#include "base/FrameThrottle.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "base/TPrecTimer.h"
#include "widgets/TStatusBar.h"
#include "base/KError.h"

namespace {
QString panel1(FormFixture &f) { return f.form->StatusBar->panelText(0); }
// The user clicks the Debug tab, then its "Send".
void clickSend(FormFixture &f)
{
    QTabBar *bar = f.form->PC_Main->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(f.form->PC_Main->indexOf(f.form->debug)).center());
    QTest::mouseClick(f.form->debug->Btn_Send, Qt::LeftButton);
}

// Another program holding a port with a lock on its descriptor alone (no
// exclusive flag).
struct LockHolder {
    int fd;
    explicit LockHolder(const QString &path) : fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY))
    {
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
            qFatal("cannot lock %s", qPrintable(path));
    }
    ~LockHolder() { ::close(fd); }
};

// The tty's exclusive flag as a newcomer finds it: 1 set, 0 clear, -1 not known.
int exclusiveFlag(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == EBUSY ? 1 : -1; // refused by the flag (not root)
    int flag = -1;
    if (::ioctl(fd, TIOCGEXCL, &flag) != 0)
        flag = -1;
    ::close(fd);
    return flag;
}
} // namespace

class SerialLinkTest : public QObject {
    Q_OBJECT
private slots:
    void opensAtStandardRate_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("rate");
        QTest::newRow("115200") << 6 << 115200;
        QTest::newRow("57600 is not 56000") << 5 << 57600;
        QTest::newRow("4800") << 0 << 4800;
        QTest::newRow("14400 has no termios constant") << 2 << 14400;
    }
    void opensAtStandardRate()
    {
        QFETCH(int, position);
        QFETCH(int, rate);
        FormFixture f;
        f.form->comSettings->CB_Baud->setCurrentIndex(position);
        QVERIFY(f.openPort());
        QVERIFY(f.form->ComPort->Connected());
        QCOMPARE(f.form->ComPort->baudRate(), rate);
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / %2 bd").arg(f.board.slavePath()).arg(rate));
    }

    void opensAtUserDefinedRate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rate");
        QTest::newRow("921600") << "921600" << 921600;
        QTest::newRow("any rate") << "250000" << 250000;
        QTest::newRow("hexadecimal") << "$3E8" << 1000;
    }
    void opensAtUserDefinedRate()
    {
        QFETCH(QString, text);
        QFETCH(int, rate);
        FormFixture f;
        f.form->comSettings->RB_User->click();
        f.form->comSettings->ED_UserBaud->setText(text);
        QVERIFY(f.openPort());
        QVERIFY(f.form->ComPort->customBaudRate());
        QCOMPARE(f.form->ComPort->baudRate(), rate);
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / %2 bd").arg(f.board.slavePath(), text));
        clickSend(f);
        QCOMPARE(f.board.read(), QByteArray("HELP\r"));
    }

    // Data that trickles in is collected until the next frame: a board that
    // sends a packet every millisecond does not cost a notification each.
    void tricklesAreCollected()
    {
        FormFixture f(FormFixture::Time::HeldFrames);
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        int notifications = 0;
        QObject::connect(f.form->ComPort, &TComPortN::RxChar, [&notifications] { ++notifications; });
        for (int i = 0; i < 40; ++i) {
            QVERIFY(f.board.writeArrived("ADC_RD_A00:0123\r"));
            QCoreApplication::processEvents(); // the port reads at once while it watches the line
            f.clock.advance(1);
        }
        f.clock.advance(2 * FrameThrottle::kFrameMs);
        QCOMPARE(f.form->debug->Memo_RX->count(), 40);
        // The first packet after a quiet frame at once (two of them: the first
        // frame found the line quiet), then the rest at the frames 16, 32 and 48 ms.
        QCOMPARE(notifications, 5);
    }

    void refusedRateGivesTheMessageBox()
    {
        FormFixture f;
        f.form->comSettings->RB_User->click();
        f.form->comSettings->ED_UserBaud->setText(QStringLiteral("0"));
        QVERIFY(!f.openPort());
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.ui.messages[0].text, QString::fromUtf8("Error : Port konnte nicht geöffnet werden"));
        QCOMPARE(panel1(f), QStringLiteral("Comport = closed"));
    }

    void receivesEveryByteOfATrickleAndABurst()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_RX_en->setChecked(true);
        for (int i = 0; i < 20; ++i) // small packets, as a board sends them at a steady rate
            f.board.write(QByteArray::number(i) + "\r");
        QByteArray burst;
        for (int i = 0; i < 20000; ++i) // and a burst far beyond one read
            burst += "L" + QByteArray::number(i) + "\r";
        // The program reads while the board writes: the board writes what the
        // pseudo-terminal takes while the event loop runs.
        for (qsizetype at = 0; at < burst.size();) {
            const ssize_t n = ::write(f.board.masterFd(), burst.constData() + at, size_t(burst.size() - at));
            if (n > 0)
                at += n;
            FormFixture::pump(1);
        }
        QTRY_COMPARE(f.form->debug->Memo_RX->count(), 20020);
        QCOMPARE(f.form->debug->Memo_RX->line(19), QStringLiteral("19"));
        QCOMPARE(f.form->debug->Memo_RX->line(20019), QStringLiteral("L19999"));
    }

    void closeAndReopen()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->comSettings->Btn_ComCLose->click();
        QVERIFY(!f.form->LED_Comport->Checked());
        QVERIFY(!f.form->ComPort->Connected());
        QCOMPARE(panel1(f), QStringLiteral("Comport = closed"));
        // "Close" while closed changes nothing and raises nothing.
        f.form->comSettings->Btn_ComCLose->click();
        QVERIFY(f.errors().isEmpty());
        QVERIFY(f.openPort());
        QVERIFY(f.openPort()); // "Open" while open closes and opens again
        QVERIFY(f.form->ComPort->Connected());
    }

    void missingPortGivesTheMessageBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("detail");
        const QString missing = systemReason(ENOENT);
        QTest::newRow("COM3 has no device here")
            << "COM3"
            << "COM3: " + missing +
                   QString::fromUtf8("\nCOM1 … COM20 gibt es nur unter Windows; unter Linux heißen die Ports ttyACM0, ttyUSB0 …");
        QTest::newRow("no such device") << "/dev/does-not-exist" << "/dev/does-not-exist: " + missing;
        QTest::newRow("blanks around a typed name") << "  /dev/does-not-exist " << "/dev/does-not-exist: " + missing;
    }
    void missingPortGivesTheMessageBox()
    {
        QFETCH(QString, name);
        QFETCH(QString, detail);
        FormFixture f;
        QVERIFY(f.openPort());
        FormFixture::typePortName(f.form->comSettings->CB_ComPort, name);
        f.form->comSettings->Btn_ComOpen->click();
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(f.ui.messages[0].caption, QStringLiteral("Kestrel_Terminal"));
        QCOMPARE(f.ui.messages[0].text, QString::fromUtf8("Error : Port konnte nicht geöffnet werden"));
        QCOMPARE(f.ui.messages[0].detail, detail); // the port and the system's reason
        QVERIFY(!f.form->LED_Comport->Checked());
        QVERIFY(!f.form->ComPort->Connected());
        QCOMPARE(panel1(f), QStringLiteral("Comport = closed"));
        QVERIFY(f.errors().isEmpty());
    }

    // One port, one program: a second instance (root or not), or a program
    // that holds the port's lock, gets the message box naming the port as
    // busy; the first keeps every byte. The refused open leaves the device's
    // exclusive flag as it found it: the first instance's stays, and a port
    // that only had a lock is not left exclusive.
    void portHeldElsewhereIsBusy_data()
    {
        QTest::addColumn<bool>("secondInstance");
        QTest::addColumn<int>("exclusiveAfter");
        QTest::newRow("a second instance of the program") << true << 1;
        QTest::newRow("another program's lock") << false << 0;
    }
    void portHeldElsewhereIsBusy()
    {
        QFETCH(bool, secondInstance);
        QFETCH(int, exclusiveAfter);
        auto first = std::make_unique<FormFixture>();
        std::unique_ptr<LockHolder> lock;
        if (secondInstance) {
            QVERIFY(first->openPort());
            first->form->debug->CB_RX_en->click();
        } else {
            lock = std::make_unique<LockHolder>(first->board.slavePath());
        }
        const QString path = first->board.slavePath();
        FormFixture second;
        QVERIFY(!second.openPortAt(path));
        QCOMPARE(second.ui.messages.size(), 1);
        QCOMPARE(second.ui.messages[0].text, QString::fromUtf8("Error : Port konnte nicht geöffnet werden"));
        QCOMPARE(second.ui.messages[0].detail,
                 path + QStringLiteral(": ") + systemReason(EBUSY) +
                     QStringLiteral("\nDer Port wird schon benutzt: von einem anderen Programm oder vom ModemManager."));
        QCOMPARE(panel1(second), QStringLiteral("Comport = closed"));
        QCOMPARE(exclusiveFlag(path), exclusiveAfter);
        if (!secondInstance)
            return;
        QByteArray lines;
        for (int i = 0; i < 1000; ++i)
            lines += "line " + QByteArray::number(i) + '\r';
        first->boardSends(lines);
        QTRY_COMPARE(first->form->debug->Memo_RX->count(), 1000);
        QVERIFY(first->form->LED_Comport->Checked());
        // The lock goes with the port: closed there, it opens here.
        first->form->comSettings->Btn_ComCLose->click();
        QVERIFY(second.openPortAt(path));
    }

    void userRateThatIsNoNumberClosesThePort()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->comSettings->RB_User->click();
        f.form->comSettings->ED_UserBaud->setText(QStringLiteral("abc"));
        f.form->comSettings->Btn_ComOpen->click();
        QCOMPARE(f.errors(), QStringList{QString::fromUtf8("'abc' ist kein gültiger Integerwert.")});
        QVERIFY(f.ui.messages.isEmpty());
        QVERIFY(!f.form->LED_Comport->Checked());
        QVERIFY(!f.form->ComPort->Connected());
        QCOMPARE(panel1(f), QStringLiteral("Comport = closed"));
        clickSend(f);
        QCOMPARE(f.board.read(50), QByteArray());
    }

    void sendsHelpAndLogsIt()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_TX_en->setChecked(true);
        QVERIFY(!f.form->LED_TxD->Checked());
        f.form->debug->Btn_Send->click();
        QCOMPARE(f.board.read(), QByteArray::fromHex("48454C500D"));
        QCOMPARE(f.form->debug->Memo_TX->lines(), QStringList{"HELP"});
        QVERIFY(f.form->LED_TxD->Checked());
        QVERIFY(f.form->Timer_Tx->Enabled());
        f.clock.advance(f.form->Timer_Tx->Interval()); // the off-timer's tick
        QVERIFY(!f.form->LED_TxD->Checked());
        QVERIFY(!f.form->Timer_Tx->Enabled());
    }

    void sendsTextUnchangedAsLatin1()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->Edit_TX->setText(QString::fromUtf8("  ä ÿ "));
        clickSend(f);
        QCOMPARE(f.board.read(), QByteArray("  \xE4 \xFF \r"));
    }

    void logOffSendsButDoesNotLog()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        clickSend(f);
        QCOMPARE(f.board.read(), QByteArray("HELP\r"));
        QCOMPARE(f.form->debug->Memo_TX->count(), 0);
    }

    void nothingToSend_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty text") << true << "";
        QTest::newRow("port closed") << false << "HELP";
    }
    void nothingToSend()
    {
        QFETCH(bool, open);
        QFETCH(QString, text);
        FormFixture f;
        if (open)
            QVERIFY(f.openPort());
        f.form->debug->CB_TX_en->setChecked(true);
        f.form->debug->Edit_TX->setText(text);
        f.form->debug->Btn_Send->click();
        QCOMPARE(f.board.read(50), QByteArray());
        QCOMPARE(f.form->debug->Memo_TX->count(), 0);
        QVERIFY(!f.form->LED_TxD->Checked());
        QVERIFY(!f.form->Timer_Tx->Enabled());
        QVERIFY(f.errors().isEmpty());
    }

    void txLampKeepsItsFirstPeriod()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        clickSend(f);
        QVERIFY(f.form->Timer_Tx->running());
        // A second send while lit changes nothing about the timer.
        const int period = f.form->Timer_Tx->Interval();
        f.clock.advance(period / 2);
        clickSend(f);
        QVERIFY(f.form->LED_TxD->Checked());
        f.clock.advance(period - period / 2);
        QVERIFY(!f.form->LED_TxD->Checked());
        QVERIFY(!f.form->Timer_Tx->Enabled());
    }

    // A write that finds the device gone ends the send, shows its one box and
    // closes the port as "Close" does, so nothing keeps failing behind it.
    void lostDeviceEndsTheSendAndClosesThePort()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.form->debug->CB_TX_en->setChecked(true);
        f.board.closeMaster(); // the board is gone
        f.form->debug->Btn_Send->click();
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("WriteFile function failed (win error code: 5)\n%1: ")
                                          .arg(f.board.slavePath())),
                 qPrintable(errors[0]));
        QVERIFY(!f.form->LED_Comport->Checked());
        QVERIFY(!f.form->ComPort->Connected());
        QCOMPARE(panel1(f), QStringLiteral("Comport = closed"));
        QCOMPARE(f.form->debug->Memo_TX->count(), 0);
        QVERIFY(f.form->LED_TxD->Checked()); // goes off through its timer
        // Further sends do what a send to a closed port does.
        f.form->debug->Btn_Send->click();
        f.pump(50);
        QCOMPARE(f.errors().size(), 1);
    }
};

QTEST_MAIN(SerialLinkTest)
#include "test_serial_link.moc"
