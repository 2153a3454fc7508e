// SPDX-License-Identifier: MIT
// While "Auto-Reconnect" waits for a lost device, the port lamp shows it: off
// as the port is, but blinking amber about once a second on the program's
// clock, with a tooltip naming the device and since when; status panel 1
// keeps its width and shows a short text that fits. The lamp looks plain
// again once the port is open or the user ends the waiting.

#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "FormFixture.h"
#include "PtyLink.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "link/WaitingLamp.h"
#include "serial/PortReconnect.h"
#include "widgets/TLedCheck.h"
#include "widgets/TStatusBar.h"

using Look = TLedCheck::Look;

namespace {
// Opens the board through a stable link with "Auto-Reconnect" checked, then
// takes the board away; returns when the program waits for it.
bool loseBoard(FormFixture &f, std::unique_ptr<PtyPair> &board, PtyLink &link)
{
    f.form->comSettings->CB_Reconnect->click();
    if (!f.openPortAt(link.path()))
        return false;
    board->closeMaster();
    link.pointAway();
    return QTest::qWaitFor([&] { return f.form->LED_Comport->look() != Look::Plain; }, 5000);
}
} // namespace

class WaitingLampTest : public QObject {
    Q_OBJECT
private slots:
    void blinksAmberWhileWaiting()
    {
        FormFixture f;
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        f.clock.advance(3 * 60 * 1000); // the waiting begins at 12:03:00 on the fixture's clock
        QVERIFY(loseBoard(f, first, link));
        TLedCheck &lamp = *f.form->LED_Comport;
        QVERIFY(!lamp.Checked());
        QCOMPARE(lamp.look(), Look::AmberBright);
        QCOMPARE(lamp.toolTip(), QString::fromUtf8("warte auf Gerät %1 seit 12:03:00").arg(link.path()));
        const Look sequence[] = {Look::AmberDim, Look::AmberBright, Look::AmberDim};
        for (Look expected : sequence) {
            f.clock.advance(WaitingLamp::kBlinkHalfMs);
            QCOMPARE(lamp.look(), expected);
            QVERIFY(!lamp.Checked());
        }

        // Panel 1 keeps its width; what it shows fits, the rest is its tooltip.
        TStatusBar &bar = *f.form->StatusBar;
        QCOMPARE(bar.panelText(0), QString::fromUtf8("warte auf Gerät board"));
        QCOMPARE(bar.shownText(0), bar.panelText(0));
        QCOMPARE(bar.findChild<QWidget *>(QStringLiteral("StatusBar_Panel1"))->width(), 200);
        QCOMPARE(bar.findChild<QWidget *>(QStringLiteral("StatusBar_Panel1"))->toolTip(),
                 QString::fromUtf8("Comport = %1 / warte auf Gerät %1 seit 12:03:00").arg(link.path()));

        PtyPair second;
        link.pointAt(second);
        f.clock.advance(PortReconnect::kRetryMs); // the next try finds it
        QTRY_VERIFY(lamp.Checked());
        QCOMPARE(lamp.look(), Look::Plain);
        QCOMPARE(lamp.toolTip(), QString());
        f.clock.advance(2 * WaitingLamp::kBlinkHalfMs);
        QCOMPARE(lamp.look(), Look::Plain);
        QCOMPARE(f.errors(), QStringList());
    }

    // The user ends the waiting: "Close", "Open" of another port (here one
    // that fails), or unchecking "Auto-Reconnect". The lamp is plain and off.
    void endsWithTheWaiting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Close") << "close";
        QTest::newRow("Open, failing") << "open";
        QTest::newRow("Open, rate no number") << "badrate";
        QTest::newRow("Auto-Reconnect unchecked") << "uncheck";
    }
    void endsWithTheWaiting()
    {
        QFETCH(QString, how);
        FormFixture f;
        auto first = std::make_unique<PtyPair>();
        PtyLink link(*first);
        QVERIFY(loseBoard(f, first, link));
        ComSettingsTab &tab = *f.form->comSettings;
        if (how == QLatin1String("close")) {
            tab.Btn_ComCLose->click();
        } else if (how == QLatin1String("uncheck")) {
            tab.CB_Reconnect->click();
        } else {
            if (how == QLatin1String("badrate")) {
                tab.RB_User->click();
                FormFixture::typeInto(tab.ED_UserBaud, QStringLiteral("abc"));
            }
            FormFixture::typePortName(tab.CB_ComPort, QStringLiteral("/dev/ttyNOPE7"));
            tab.Btn_ComOpen->click();
        }
        TLedCheck &lamp = *f.form->LED_Comport;
        QCOMPARE(lamp.look(), Look::Plain);
        QCOMPARE(lamp.toolTip(), QString());
        QVERIFY(!lamp.Checked());
        QCOMPARE(f.form->StatusBar->panelText(0), ComSettingsTab::closedText());
        f.clock.advance(2 * WaitingLamp::kBlinkHalfMs);
        QCOMPARE(lamp.look(), Look::Plain);
    }

    // Without "Auto-Reconnect" nothing blinks: a closed port is a plain lamp.
    void closedPortIsPlain()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        f.board.closeMaster();
        QTRY_COMPARE(f.ui.errors.size(), 1);
        f.clock.advance(2 * WaitingLamp::kBlinkHalfMs);
        QCOMPARE(f.form->LED_Comport->look(), Look::Plain);
        QVERIFY(!f.form->LED_Comport->Checked());
    }
};

QTEST_MAIN(WaitingLampTest)
#include "test_waiting_lamp.moc"
