// SPDX-License-Identifier: MIT
// "Auto-Reconnect" on "COM-Settings": a device that goes away is waited for
// and opened again, through a link whose target comes back, or under another
// path for a USB device with the same identity (its own serial number, else
// its place on the bus), never another board that looks alike. Unchecked, a
// lost device is reported once and the port closed. The tries come on the
// window's held clock: the test steps it.

#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "FormFixture.h"
#include "ProcessCpu.h"
#include "PtyLink.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/PortList.h"
#include "base/Clock.h"
#include "store/LineStore.h"
#include "widgets/TLogView.h"
#include "serial/PortInventory.h"
#include "serial/PortReconnect.h"
#include "widgets/TLedCheck.h"
#include "widgets/TStatusBar.h"

namespace {

QString panel1(FormFixture &f) { return f.form->StatusBar->panelText(0); }

// place: the USB port the device is plugged into.
PortRecord usbPort(const QString &name, const QString &path, const QString &serial, const QString &place = {})
{
    PortRecord r;
    r.portName = name;
    r.systemPath = path;
    r.hasUsbIds = true;
    r.vendorId = 0x0483;
    r.productId = 0x5740;
    r.serialNumber = serial;
    if (!place.isEmpty())
        r.busLocation = QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb1/") + place;
    return r;
}

// Sends "HELP" from the Debug tab.
void sendHelp(FormFixture &f)
{
    f.form->debug->Edit_TX->setText(QStringLiteral("HELP"));
    f.form->debug->Btn_Send->click();
}

} // namespace

class ReconnectTest : public QObject {
    Q_OBJECT
private slots:
    void boxBesideOpenAndClose()
    {
        FormFixture f;
        QCheckBox *box = f.find<QCheckBox>(QStringLiteral("CB_Reconnect"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Auto-Reconnect"));
        QVERIFY(!box->isChecked());
        QVERIFY(box->isEnabled());
        QCOMPARE(box->parentWidget(), f.form->comSettings->Btn_ComOpen->parentWidget());
    }

    // Checked: the link's target goes away and comes back. No box; the lamp
    // goes off and on again; waiting costs nothing; "Send" reaches the new one.
    // The waiting has ended then: unchecking the box later leaves the port open.
    void reconnectsThroughLinkWhoseTargetComesBack()
    {
        FormFixture f;
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        f.form->comSettings->CB_Reconnect->click();
        QVERIFY(f.openPortAt(link.path()));
        first->closeMaster();
        link.pointAway();
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), ComSettingsTab::waitingText(link.path()));
        const qint64 cpuMs = cpuMsWhileIdling(1000);
        QVERIFY2(cpuMs < 200, qPrintable(QStringLiteral("%1 ms CPU in 1 s of waiting").arg(cpuMs)));
        f.clock.advance(4 * PortReconnect::kRetryMs); // tries while the target is away
        QVERIFY(!f.form->LED_Comport->Checked());

        PtyPair second;
        link.pointAt(second);
        f.clock.advance(PortReconnect::kRetryMs - 1);
        QVERIFY(!f.form->LED_Comport->Checked());
        f.clock.advance(1); // the next try
        QVERIFY(f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / 115200 bd").arg(link.path()));
        sendHelp(f);
        QCOMPARE(second.readExactly(5), QByteArray("HELP\r"));

        f.clock.advance(3 * PortReconnect::kRetryMs); // more than two retry periods
        f.form->comSettings->CB_Reconnect->click();
        QVERIFY(!f.form->comSettings->CB_Reconnect->isChecked());
        QVERIFY(f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / 115200 bd").arg(link.path()));
        sendHelp(f);
        QCOMPARE(second.readExactly(5), QByteArray("HELP\r"));
        QCOMPARE(f.errors(), QStringList());
    }

    // With "TX im Empfangs-Puffer" the receive log tells, with time and path,
    // when the device went away and when it was opened again; the port's
    // tooltip names the path reopened. Without it the log gets nothing.
    void reopenIsMarked_data()
    {
        QTest::addColumn<bool>("txInRx");
        QTest::newRow("TX im Empfangs-Puffer") << true;
        QTest::newRow("without it") << false;
    }
    void reopenIsMarked()
    {
        QFETCH(bool, txInRx);
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        f.form->comSettings->CB_Reconnect->click();
        debug.CB_RX_en->click();
        if (txInRx)
            debug.CB_TX_in_RX->click();
        QVERIFY(f.openPortAt(link.path()));
        f.clock.advance(1000);
        const QString gone = QString::fromLatin1(LineStore::formatTimeStamp(Clock::current().msecsSinceMidnight()));
        first->closeMaster();
        link.pointAway();
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        PtyPair second;
        link.pointAt(second);
        f.clock.advance(PortReconnect::kRetryMs);
        QVERIFY(f.form->LED_Comport->Checked());
        const QString back = QString::fromLatin1(LineStore::formatTimeStamp(Clock::current().msecsSinceMidnight()));
        QVERIFY(gone != back);
        const QStringList expected{QStringLiteral("# %1 %2: %3").arg(gone, DebugTab::wentAwayText(), link.path()),
                                   QStringLiteral("# %1 %2: %3").arg(back, DebugTab::reopenedText(), link.path())};
        QCOMPARE(debug.Memo_RX->lines(), txInRx ? expected : QStringList());
        QVERIFY2(f.form->StatusBar->panelToolTip(0).endsWith(
                     ComSettingsTab::reopenedNote(link.path(), Clock::current().msecsSinceMidnight())),
                 qPrintable(f.form->StatusBar->panelToolTip(0)));
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / 115200 bd").arg(link.path()));
    }

    // Unchecked: the hang-up is reported once and the port closed as "Close"
    // does; nothing is reopened when the device comes back, and nothing runs.
    void uncheckedReportsAndCloses()
    {
        FormFixture f;
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        QVERIFY(f.openPortAt(link.path()));
        first->closeMaster();
        link.pointAway();
        QTRY_COMPARE(f.ui.errors.size(), 1);
        QVERIFY2(f.ui.errors[0].text.startsWith(QStringLiteral("ReadFile function failed (win error code: 5)\n%1: ")
                                                    .arg(link.path())),
                 qPrintable(f.ui.errors[0].text));
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), ComSettingsTab::closedText());
        PtyPair second;
        link.pointAt(second);
        const qint64 cpuMs = cpuMsWhileIdling(1000);
        QVERIFY2(cpuMs < 200, qPrintable(QStringLiteral("%1 ms CPU in 1 s").arg(cpuMs)));
        QVERIFY(!f.form->LED_Comport->Checked());
        sendHelp(f);
        QCOMPARE(second.read(100), QByteArray());
        QCOMPARE(f.errors().size(), 1);
    }

    // A USB board that comes back under another path, on another USB port, is
    // found by VID:PID and its own serial number; another board with the same
    // ids is left alone. Opened through a link that follows the board (as
    // /dev/serial/by-id does), the link stays the port's name; a link that does
    // not come back (some other name the user opened it by) is left for the
    // board's new path. The box ticked after "Open" knows the board as well.
    void findsUsbDeviceUnderNewPath_data()
    {
        QTest::addColumn<bool>("byLink");
        QTest::addColumn<bool>("linkFollows");
        QTest::addColumn<bool>("tickedAfterOpen");
        QTest::newRow("opened by its name") << false << false << false;
        QTest::newRow("opened by a by-id link") << true << true << false;
        QTest::newRow("opened by a link that stays away") << true << false << false;
        QTest::newRow("the box ticked after Open") << false << false << true;
    }
    void findsUsbDeviceUnderNewPath()
    {
        QFETCH(bool, byLink);
        QFETCH(bool, linkFollows);
        QFETCH(bool, tickedAfterOpen);
        auto before = std::make_unique<PtyPair>();
        PtyPair otherBoard, after;
        PtyLink byId(*before);
        QList<PortRecord> present{
            usbPort(QStringLiteral("ttyACM0"), before->slavePath(), QStringLiteral("K1"), QStringLiteral("1-1")),
            usbPort(QStringLiteral("ttyACM2"), otherBoard.slavePath(), QStringLiteral("K2"), QStringLiteral("1-2"))};
        FormFixture f;
        portinventory::setSource([&present] { return present; });
        if (!tickedAfterOpen)
            f.form->comSettings->CB_Reconnect->click();
        const QString opened = byLink ? byId.path() : before->slavePath();
        QVERIFY(f.openPortAt(opened));
        if (tickedAfterOpen)
            QTest::mouseClick(f.form->comSettings->CB_Reconnect, Qt::LeftButton);
        QVERIFY(f.form->comSettings->CB_Reconnect->isChecked());
        before->closeMaster();
        byId.pointAway();
        present.removeFirst();
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), ComSettingsTab::waitingText(opened));
        f.clock.advance(2 * PortReconnect::kRetryMs); // tries while only the other board is there
        QVERIFY(!f.form->LED_Comport->Checked());

        if (linkFollows)
            byId.pointAt(after); // (the system links first, then lists the device)
        present.append(usbPort(QStringLiteral("ttyACM1"), after.slavePath(), QStringLiteral("K1"), QStringLiteral("1-3")));
        f.clock.advance(PortReconnect::kRetryMs);
        QVERIFY(f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / 115200 bd").arg(linkFollows ? byId.path() : after.slavePath()));
        sendHelp(f);
        QCOMPARE(after.readExactly(5), QByteArray("HELP\r"));
        QCOMPARE(otherBoard.read(100), QByteArray());
        QCOMPARE(f.errors(), QStringList());
    }

    // Two adapters of one kind that their serial numbers do not tell apart:
    // with A pulled, B stays alone; A back on its USB port under a new name is
    // reopened there, the list shows that name, and "Open" opens it, not the
    // old name (which another program's pseudo-terminal has taken meanwhile).
    void adaptersAlikeAreToldByTheirPlace_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::newRow("no serial numbers") << QString();
        QTest::newRow("the same serial number") << QStringLiteral("0001");
    }
    void adaptersAlikeAreToldByTheirPlace()
    {
        QFETCH(QString, serial);
        auto before = std::make_unique<PtyPair>();
        PtyPair otherBoard, after, intruder;
        PtyLink oldName(*before); // stands for /dev/ttyUSB0, whose number the system reuses
        QList<PortRecord> present{
            usbPort(QStringLiteral("ttyUSB0"), before->slavePath(), serial, QStringLiteral("1-1")),
            usbPort(QStringLiteral("ttyUSB1"), otherBoard.slavePath(), serial, QStringLiteral("1-2"))};
        FormFixture f;
        portinventory::setSource([&present] { return present; });
        ComSettingsTab &settings = *f.form->comSettings;
        settings.CB_Reconnect->click();
        QVERIFY(f.openPortAt(oldName.path()));
        before->closeMaster();
        oldName.pointAway();
        present.removeFirst();
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        f.clock.advance(4 * PortReconnect::kRetryMs); // tries while only the other adapter is there
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), ComSettingsTab::waitingText(oldName.path()));
        sendHelp(f);
        QCOMPARE(otherBoard.read(100), QByteArray());

        present.append(usbPort(QStringLiteral("ttyUSB2"), after.slavePath(), serial, QStringLiteral("1-1")));
        f.clock.advance(PortReconnect::kRetryMs);
        QVERIFY(f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / 115200 bd").arg(after.slavePath()));
        QCOMPARE(settings.CB_ComPort->currentText(), after.slavePath());

        oldName.pointAt(intruder);
        settings.Btn_ComOpen->click();
        QVERIFY(f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / 115200 bd").arg(after.slavePath()));
        sendHelp(f);
        QCOMPARE(after.readExactly(5), QByteArray("HELP\r"));
        QCOMPARE(intruder.read(100), QByteArray());
        QCOMPARE(otherBoard.read(0), QByteArray());
        QCOMPARE(f.errors(), QStringList());
    }

    // The board's serial number turns up on two devices at once, neither on
    // the USB port the board was on: none is opened, and the waiting text says
    // why; once only one is left, that one is opened.
    void severalFittingOpenNone()
    {
        auto before = std::make_unique<PtyPair>();
        PtyPair first, second;
        QList<PortRecord> present{
            usbPort(QStringLiteral("ttyACM0"), before->slavePath(), QStringLiteral("K1"), QStringLiteral("1-1"))};
        FormFixture f;
        portinventory::setSource([&present] { return present; });
        f.form->comSettings->CB_Reconnect->click();
        QVERIFY(f.openPortAt(before->slavePath()));
        before->closeMaster();
        present = {usbPort(QStringLiteral("ttyACM1"), first.slavePath(), QStringLiteral("K1"), QStringLiteral("1-2")),
                   usbPort(QStringLiteral("ttyACM2"), second.slavePath(), QStringLiteral("K1"), QStringLiteral("1-3"))};
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        f.clock.advance(4 * PortReconnect::kRetryMs);
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), ComSettingsTab::severalFitText(before->slavePath(), 2));

        present.removeFirst();
        f.clock.advance(PortReconnect::kRetryMs);
        QVERIFY(f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), QStringLiteral("Comport = %1 / 115200 bd").arg(second.slavePath()));
        sendHelp(f);
        QCOMPARE(second.readExactly(5), QByteArray("HELP\r"));
        QCOMPARE(first.read(100), QByteArray());
        QCOMPARE(f.errors(), QStringList());
    }

    // A wait that ended while it said so (by "Close") leaves nothing behind:
    // the board opened again and lost again with two fitting devices, the
    // waiting text says so again.
    void severalFitIsSaidAgainInTheNextWait()
    {
        auto before = std::make_unique<PtyPair>();
        PtyPair first, second, third;
        QList<PortRecord> present{
            usbPort(QStringLiteral("ttyACM0"), before->slavePath(), QStringLiteral("K1"), QStringLiteral("1-1"))};
        FormFixture f;
        portinventory::setSource([&present] { return present; });
        ComSettingsTab &settings = *f.form->comSettings;
        settings.CB_Reconnect->click();
        QVERIFY(f.openPortAt(before->slavePath()));
        before->closeMaster();
        present = {usbPort(QStringLiteral("ttyACM1"), first.slavePath(), QStringLiteral("K1"), QStringLiteral("1-2")),
                   usbPort(QStringLiteral("ttyACM2"), second.slavePath(), QStringLiteral("K1"), QStringLiteral("1-3"))};
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        f.clock.advance(2 * PortReconnect::kRetryMs);
        QCOMPARE(panel1(f), ComSettingsTab::severalFitText(before->slavePath(), 2));
        QTest::mouseClick(settings.Btn_ComCLose, Qt::LeftButton);
        QCOMPARE(panel1(f), ComSettingsTab::closedText());

        present.removeLast(); // the board alone again, under a new name
        QVERIFY(f.openPortAt(first.slavePath()));
        first.closeMaster();
        present = {usbPort(QStringLiteral("ttyACM2"), second.slavePath(), QStringLiteral("K1"), QStringLiteral("1-3")),
                   usbPort(QStringLiteral("ttyACM3"), third.slavePath(), QStringLiteral("K1"), QStringLiteral("1-4"))};
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        f.clock.advance(2 * PortReconnect::kRetryMs);
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), ComSettingsTab::severalFitText(first.slavePath(), 2));
        QCOMPARE(f.errors(), QStringList());
    }

    // "Close", unchecking the box, or "Open" ends the waiting, also an "Open"
    // that fails because the device is still away: the port stays closed when
    // the device comes back.
    void waitingEndsByTheUser_data()
    {
        QTest::addColumn<QString>("by");
        QTest::newRow("Close") << QStringLiteral("Close");
        QTest::newRow("unchecked") << QStringLiteral("unchecked");
        QTest::newRow("Open, while the device is away") << QStringLiteral("Open");
    }
    void waitingEndsByTheUser()
    {
        QFETCH(QString, by);
        FormFixture f;
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        f.form->comSettings->CB_Reconnect->click();
        QVERIFY(f.openPortAt(link.path()));
        first->closeMaster();
        link.pointAway();
        QTRY_VERIFY(!f.form->LED_Comport->Checked());
        if (by == QLatin1String("Close"))
            f.form->comSettings->Btn_ComCLose->click();
        else if (by == QLatin1String("unchecked"))
            f.form->comSettings->CB_Reconnect->click();
        else
            QVERIFY(!f.openPortAt(link.path()));
        QCOMPARE(panel1(f), ComSettingsTab::closedText());
        QCOMPARE(f.ui.messages.size(), by == QLatin1String("Open") ? 1 : 0);
        if (!f.ui.messages.isEmpty())
            QCOMPARE(f.ui.messages[0].text, QString::fromUtf8("Error : Port konnte nicht geöffnet werden"));
        PtyPair second;
        link.pointAt(second);
        f.clock.advance(3 * PortReconnect::kRetryMs);
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(panel1(f), ComSettingsTab::closedText());
        QCOMPARE(f.errors(), QStringList());
    }
};

QTEST_MAIN(ReconnectTest)
#include "test_reconnect.moc"
