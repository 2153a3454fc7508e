// SPDX-License-Identifier: MIT
// The command line's port: the main window started as main() starts it, with
// --port (and --baud) selecting the port on "COM-Settings" and opening it
// after the start-up defaults, against a real pseudo-terminal.

#include <QtTest>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <memory>
#include <optional>

#include "FakeUi.h"
#include "PtyPair.h"
#include "app/AppContext.h"
#include "app/CommandLine.h"
#include "app/TForm1.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/PortList.h"
#include "link/PortListing.h"
#include "serial/PortInventory.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "widgets/TStatusBar.h"

namespace {

const QString kOpenFailed = QString::fromUtf8("Error : Port konnte nicht geöffnet werden");

// The entries of the port list before anything was typed into it.
int plainPortCount()
{
    return int(portEntries(portinventory::systemPorts(), {}, TComPortN::virtualPortNames()).size());
}

// A main window started with the given options, as main() does it.
struct StartedForm {
    explicit StartedForm(const QStringList &options)
    {
        setUi(&ui);
        const CommandLine line = CommandLine::parse(QStringList{"kestrel-terminal"} + options, CommandLine::Pass::Final);
        if (line.outcome != CommandLine::Outcome::Start)
            qFatal("the options do not start the program: %s", qPrintable(line.error));
        form = std::make_unique<TForm1>();
        form->setStartPort(line.start);
        form->show();
    }
    ~StartedForm()
    {
        form.reset();
        setUi(nullptr);
    }
    ComSettingsTab &tab() { return *form->comSettings; }
    QString panel1() const { return form->StatusBar->panelText(0); }

    FakeUi ui;
    std::unique_ptr<TForm1> form;
};

// Lets queued handlers run for a while (to see that nothing more happens).
void settle()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

class StartPortTest : public QObject {
    Q_OBJECT
    std::optional<AppContext> context_; // as main() makes it, anew for each test

private slots:
    void init() { context_.emplace(); }
    void cleanup() { context_.reset(); }

    void opensThePortAtStart_data()
    {
        QTest::addColumn<QStringList>("baudOption");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("baudText");
        QTest::addColumn<bool>("userDefined");
        QTest::newRow("default rate") << QStringList{} << 115200 << "115200 bd" << false;
        QTest::newRow("standard rate") << QStringList{"--baud", "9600"} << 9600 << "9600 bd" << false;
        QTest::newRow("57600 is a standard rate") << QStringList{"--baud=57600"} << 57600 << "57600 bd" << false;
        QTest::newRow("user-defined rate") << QStringList{"--baud", "250000"} << 250000 << "250000 bd" << true;
    }
    void opensThePortAtStart()
    {
        QFETCH(QStringList, baudOption);
        QFETCH(int, rate);
        QFETCH(QString, baudText);
        QFETCH(bool, userDefined);
        PtyPair board;
        StartedForm f(QStringList{"--port", board.slavePath()} + baudOption);

        QTRY_VERIFY_WITH_TIMEOUT(f.form->LED_Comport->Checked(), 5000);
        QCOMPARE(f.panel1(), QStringLiteral("Comport = %1 / %2").arg(board.slavePath(), baudText));
        QVERIFY(f.form->ComPort->Connected());
        QCOMPARE(f.form->ComPort->baudRate(), rate);
        QCOMPARE(f.form->ComPort->customBaudRate(), userDefined);
        // The tab shows the choice as a user would have made it.
        QCOMPARE(f.form->PC_Main->currentIndex(), 0);
        QCOMPARE(f.tab().CB_ComPort->currentText(), board.slavePath());
        QCOMPARE(f.tab().RB_User->isChecked(), userDefined);
        QCOMPARE(f.tab().RB_Std->isChecked(), !userDefined);
        QCOMPARE(f.tab().ED_UserBaud->isEnabled(), userDefined);
        QCOMPARE(f.tab().CB_Baud->isEnabled(), !userDefined);
        if (userDefined)
            QCOMPARE(f.tab().ED_UserBaud->text(), QString::number(rate));
        else
            QCOMPARE(f.tab().CB_Baud->currentText(), baudText);
        QVERIFY(f.ui.messages.isEmpty());

        // The port is the program's own now: "Send" reaches the board.
        f.form->PC_Main->setCurrentIndex(1);
        QTest::mouseClick(f.form->debug->Btn_Send, Qt::LeftButton);
        QCOMPARE(board.readExactly(5), QByteArray("HELP\r"));
    }

    // The port's entry: one of the list's own, the system port at a device
    // path, or any other path typed in (kept in the list only once it
    // opened). A port that cannot be opened gives the box of "Open" and
    // leaves the choice on the tab.
    void choosesTheEntry_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("added");
        QTest::newRow("name in the list") << "COM3" << "COM3" << 0;
        QTest::newRow("path of a system port") << "/dev/ttyKestrelTest7" << "ttyKestrelTest7" << 0;
        QTest::newRow("name of a system port") << "ttyKestrelTest7" << "ttyKestrelTest7" << 0;
        QTest::newRow("other path") << "/nonexistent/ttyX" << "/nonexistent/ttyX" << 0;
    }
    void choosesTheEntry()
    {
        QFETCH(QString, port);
        QFETCH(QString, entry);
        QFETCH(int, added);
        PortRecord record;
        record.portName = QStringLiteral("ttyKestrelTest7");
        record.systemPath = QStringLiteral("/dev/ttyKestrelTest7");
        portinventory::setSource([record] { return QList<PortRecord>{record}; });
        const int plainCount = plainPortCount();
        {
            StartedForm f({"--port", port, "--baud", "19200"});
            QTRY_COMPARE_WITH_TIMEOUT(f.ui.messages.size(), 1, 5000);
            QCOMPARE(f.ui.messages.first().caption, QStringLiteral("Kestrel_Terminal"));
            QCOMPARE(f.ui.messages.first().text, kOpenFailed);
            QVERIFY(!f.form->LED_Comport->Checked());
            QCOMPARE(f.panel1(), QStringLiteral("Comport = closed"));
            QCOMPARE(f.tab().CB_ComPort->currentText(), entry);
            QCOMPARE(f.tab().CB_ComPort->count(), plainCount + added);
            QCOMPARE(f.tab().CB_Baud->currentText(), QStringLiteral("19200 bd"));
            settle();
            QCOMPARE(f.ui.messages.size(), 1);
        }
        portinventory::setSource({});
    }

    // Without options the window starts exactly as it always has: nothing is
    // opened and the start-up defaults stand.
    void noOptionsKeepTheStartUp()
    {
        StartedForm f({});
        QTRY_VERIFY(f.form->started());
        settle();
        QVERIFY(!f.form->LED_Comport->Checked());
        QVERIFY(!f.form->ComPort->Connected());
        QCOMPARE(f.panel1(), QStringLiteral("Comport = closed"));
        QCOMPARE(f.form->PC_Main->currentIndex(), 0);
        QCOMPARE(f.tab().CB_ComPort->currentIndex(), 0);
        QCOMPARE(f.tab().CB_ComPort->count(), plainPortCount());
        QCOMPARE(f.tab().CB_Baud->currentIndex(), 6);
        QVERIFY(f.tab().RB_Std->isChecked());
        QCOMPARE(f.tab().ED_UserBaud->text(), QStringLiteral("921600"));
        QVERIFY(f.ui.messages.isEmpty());
        QVERIFY(f.ui.errors.isEmpty());
    }

    // A rate alone is selected for the user's own "Open"; nothing is opened.
    void rateAloneOnlySelects()
    {
        StartedForm f({"--baud", "921600"});
        QTRY_VERIFY(f.tab().RB_User->isChecked());
        settle();
        QCOMPARE(f.tab().ED_UserBaud->text(), QStringLiteral("921600"));
        QVERIFY(f.tab().ED_UserBaud->isEnabled());
        QVERIFY(!f.form->LED_Comport->Checked());
        QCOMPARE(f.panel1(), QStringLiteral("Comport = closed"));
        QVERIFY(f.ui.messages.isEmpty());
    }
};

QTEST_MAIN(StartPortTest)
#include "test_start_port.moc"
