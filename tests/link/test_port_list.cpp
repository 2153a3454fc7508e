// SPDX-License-Identifier: MIT
// The port list on "COM-Settings": what it offers and in which order, the
// tooltips of the system's ports from a table of sample records, the refresh
// each time it drops down, and a typed pseudo-terminal path that opens.

#include <QtTest>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <cerrno>
#include <cstring>
#include <optional>

#include "FormFixture.h"
#include "GroundContext.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/OpenFailure.h"
#include "link/PortList.h"
#include "link/PortListing.h"
#include "serial/PortInventory.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "widgets/TStatusBar.h"
#include "base/KError.h"

Q_DECLARE_METATYPE(PortRecord)

namespace {
// A port of the program's own, as the demo board is one.
const QString kVirtual = QStringLiteral("Virtuell (Test)");

PortRecord stlink()
{
    PortRecord r;
    r.portName = QStringLiteral("ttyACM0");
    r.systemPath = QStringLiteral("/dev/ttyACM0");
    r.description = QStringLiteral("STM32 STLink");
    r.manufacturer = QStringLiteral("STMicroelectronics");
    r.serialNumber = QStringLiteral("0670FF485550755187121519");
    r.hasUsbIds = true;
    r.vendorId = 0x0483;
    r.productId = 0x374b;
    r.byIdPath = QStringLiteral("/dev/serial/by-id/usb-STMicroelectronics_STM32_STLink_0670FF485550755187121519-if02");
    return r;
}
PortRecord ftdi()
{
    PortRecord r;
    r.portName = QStringLiteral("ttyUSB0");
    r.systemPath = QStringLiteral("/dev/ttyUSB0");
    r.description = QStringLiteral("FT232R USB UART");
    r.manufacturer = QStringLiteral("FTDI");
    r.hasUsbIds = true;
    r.vendorId = 0x0403;
    r.productId = 0x6001;
    return r;
}
PortRecord onboard()
{
    PortRecord r;
    r.portName = QStringLiteral("ttyS0");
    r.systemPath = QStringLiteral("/dev/ttyS0");
    return r;
}

QStringList comNames()
{
    QStringList names;
    for (int i = 1; i <= 20; ++i)
        names << QStringLiteral("COM%1").arg(i);
    return names;
}

QStringList itemTexts(const QComboBox *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// The user clicks the list open and closes it again.
void dropDown(QComboBox *list)
{
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(list->width() - 8, list->height() / 2));
    QTRY_VERIFY(list->view()->isVisible());
    list->hidePopup();
}
} // namespace

class PortListTest : public QObject {
    Q_OBJECT
    QList<PortRecord> ports_;
    std::optional<GroundContext> context_;

private slots:
    void init()
    {
        context_.emplace();
        TComPortN::registerVirtualPort(kVirtual, {[] { return QString(); }, [] {}});
        portinventory::setSource([this] { return ports_; });
        ports_ = {stlink(), onboard()};
    }
    void cleanup() { context_.reset(); }

    void toolTip_data()
    {
        QTest::addColumn<PortRecord>("record");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("USB board with by-id link")
            << stlink()
            << "/dev/ttyACM0\nBeschreibung: STM32 STLink\nHersteller: STMicroelectronics\nUSB VID:PID: 0483:374B\n"
               "Seriennummer: 0670FF485550755187121519\n"
               "/dev/serial/by-id/usb-STMicroelectronics_STM32_STLink_0670FF485550755187121519-if02";
        QTest::newRow("USB adapter without serial number or link")
            << ftdi() << "/dev/ttyUSB0\nBeschreibung: FT232R USB UART\nHersteller: FTDI\nUSB VID:PID: 0403:6001";
        QTest::newRow("on-board port: only its path") << onboard() << "/dev/ttyS0";
        PortRecord blank = ftdi();
        blank.manufacturer = QStringLiteral("  ");
        blank.hasUsbIds = false;
        QTest::newRow("blank texts and unknown ids are left out")
            << blank << "/dev/ttyUSB0\nBeschreibung: FT232R USB UART";
    }
    void toolTip()
    {
        QFETCH(PortRecord, record);
        QFETCH(QString, toolTip);
        QCOMPARE(portToolTip(record), toolTip);
    }

    void entriesInOrder()
    {
        const QStringList names = [] {
            QStringList n;
            for (const PortEntry &e : portEntries({stlink(), onboard()}, {"/dev/pts/4", "ttyS0", "Demo"}, {"Demo"}))
                n << e.name;
            return n;
        }();
        // COM first, then the system, then what was typed (once each), the demo board last.
        QCOMPARE(names, (comNames() + QStringList{"ttyACM0", "ttyS0", "/dev/pts/4", "Demo"}));
    }

    // Each system port in the window's list carries its tooltip; the closed
    // list shows the chosen port's.
    void listShowsSystemPortsWithToolTips()
    {
        FormFixture f;
        QComboBox *list = f.form->comSettings->CB_ComPort;
        QCOMPARE(itemTexts(list), (comNames() + QStringList{"ttyACM0", "ttyS0", kVirtual}));
        QCOMPARE(list->itemData(20, Qt::ToolTipRole).toString(), portToolTip(stlink()));
        QCOMPARE(list->itemData(21, Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(list->currentText(), QStringLiteral("COM1"));
        QCOMPARE(list->toolTip(), QString());
        FormFixture::userPick(list, 20);
        QCOMPARE(list->toolTip(), portToolTip(stlink()));
    }

    // Dropping the list down lists the ports as they are now; the user's
    // choice stays chosen, whether picked or typed.
    void dropDownListsAfreshAndKeepsTheChoice()
    {
        FormFixture f;
        QComboBox *list = f.form->comSettings->CB_ComPort;
        FormFixture::userPick(list, list->findText(QStringLiteral("ttyS0")));
        ports_ = {ftdi(), stlink(), onboard()}; // an adapter plugged in
        dropDown(list);
        QCOMPARE(itemTexts(list), (comNames() + QStringList{"ttyACM0", "ttyS0", "ttyUSB0", kVirtual}));
        QCOMPARE(list->currentText(), QStringLiteral("ttyS0"));
        QCOMPARE(list->currentIndex(), 21);
        QCOMPARE(list->itemData(22, Qt::ToolTipRole).toString(), portToolTip(ftdi()));

        FormFixture::typePortName(list, QStringLiteral("/dev/ttyACM"));
        ports_ = {onboard()}; // the board unplugged
        dropDown(list);
        QCOMPARE(itemTexts(list), (comNames() + QStringList{"ttyS0", kVirtual}));
        QCOMPARE(list->currentText(), QStringLiteral("/dev/ttyACM")); // not completed to anything listed
    }

    // A typed pseudo-terminal path is what "Open" opens; once open it stays
    // in the list, before the demo board, also after the list is refreshed.
    void typedPtyPathOpensAndSends()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        QCOMPARE(f.form->StatusBar->panelText(0), QStringLiteral("Comport = %1 / 115200 bd").arg(f.board.slavePath()));
        f.form->debug->Btn_Send->click();
        QCOMPARE(f.board.read(), QByteArray("HELP\r"));

        QComboBox *list = f.form->comSettings->CB_ComPort;
        dropDown(list);
        QCOMPARE(itemTexts(list).mid(20), (QStringList{"ttyACM0", "ttyS0", f.board.slavePath(), kVirtual}));
        QCOMPARE(list->currentText(), f.board.slavePath());
        // Picked again from the list later, it opens as before.
        FormFixture::userPick(list, 0);
        FormFixture::userPick(list, list->findText(f.board.slavePath()));
        f.form->comSettings->Btn_ComOpen->click();
        QVERIFY(f.form->LED_Comport->Checked());
        QVERIFY(f.ui.messages.isEmpty());
    }

    // A system port that was picked and opened is not kept as if typed: it
    // leaves the list when its device goes.
    void pickedSystemPortGoesWithItsDevice()
    {
        FormFixture f;
        PortRecord pty;
        pty.portName = pty.systemPath = f.board.slavePath();
        ports_ = {pty, onboard()};
        QComboBox *list = f.form->comSettings->CB_ComPort;
        dropDown(list);
        FormFixture::userPick(list, list->findText(f.board.slavePath()));
        f.form->comSettings->Btn_ComOpen->click();
        QVERIFY(f.form->LED_Comport->Checked());
        ports_ = {onboard()};
        dropDown(list);
        QCOMPARE(itemTexts(list), (comNames() + QStringList{"ttyS0", kVirtual}));
    }

    // A name that did not open is not added to the list.
    void failedNameIsNotKept()
    {
        FormFixture f;
        QComboBox *list = f.form->comSettings->CB_ComPort;
        const int before = list->count();
        FormFixture::typePortName(list, QStringLiteral("/dev/ttyNOPE7"));
        f.form->comSettings->Btn_ComOpen->click();
        QCOMPARE(f.ui.messages.size(), 1);
        QCOMPARE(list->count(), before);
        QCOMPARE(list->currentText(), QStringLiteral("/dev/ttyNOPE7")); // left for the user to correct
    }

    void openFailureDetail_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("hint");
        QTest::newRow("no permission")
            << "ttyACM0" << EACCES << "Unter Linux muss der Benutzer meist in der Gruppe \"dialout\" sein.";
        QTest::newRow("in use") << "/dev/ttyACM0" << EBUSY
                                << "Der Port wird schon benutzt: von einem anderen Programm oder vom ModemManager.";
        QTest::newRow("Windows name")
            << "COM12" << ENOENT
            << QString::fromUtf8("COM1 … COM20 gibt es nur unter Windows; unter Linux heißen die Ports ttyACM0, ttyUSB0 …");
        QTest::newRow("missing Linux device: no hint") << "/dev/ttyUSB3" << ENOENT << "";
        QTest::newRow("other reason: no hint") << "/dev/pts/3" << EIO << "";
    }
    void openFailureDetail()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        QFETCH(QString, hint);
        const QString reason = systemReason(error);
        const QString first = name + QStringLiteral(": ") + reason;
        QCOMPARE(::openFailureDetail(name, reason), hint.isEmpty() ? first : first + QLatin1Char('\n') + hint);
    }
    void openFailureWithoutName() { QCOMPARE(::openFailureDetail({}, QString::fromUtf8("Kein Port gewählt")), QString::fromUtf8("Kein Port gewählt")); }
};

QTEST_MAIN(PortListTest)
#include "test_port_list.moc"
