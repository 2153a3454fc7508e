// SPDX-License-Identifier: MIT
// Ticking all 16 ADC channels at once: a right-click on the ADC page opens
// its menu; "Alle" ticks every channel, each sending its enable as a single
// tick does, "Keine" unticks them all and sends nothing. While the scan runs
// the boxes are locked, and so are the menu's entries.

#include "TerminalFixture.h"

#include <QMenu>
#include <QTabBar>

#include "terminal/AdcChannelMenu.h"
#include "terminal/AdcChart.h"

namespace {
// Right-clicks a spot of the page and clicks the entry in the menu that
// opens; false when no menu opened.
bool pickFromPageMenu(QWidget *spot, const QString &entry)
{
    FormFixture::clickAsUser(spot, Qt::RightButton);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    if (!menu || !QTest::qWaitForWindowExposed(menu))
        return false;
    for (QAction *action : menu->actions())
        if (action->text() == entry) {
            QTest::qWait(QApplication::doubleClickInterval() + 10);
            FormFixture::clickAsUser(menu, Qt::LeftButton, menu->actionGeometry(action).center());
            return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000);
        }
    return false;
}

// The port open, the tab enabled, the ADC page in sight.
bool onTheAdcPage(TerminalFixture &f)
{
    if (!f.ready())
        return false;
    f.form->PC_Main->setCurrentWidget(f.tab);
    f.tab->Terminal_Main->setCurrentWidget(f.adc);
    return QTest::qWaitForWindowExposed(f.form.get());
}

QStringList tickedCaptions(AdcPage &adc)
{
    QStringList ticked;
    for (QCheckBox *box : adc.ADC)
        if (box->isChecked())
            ticked << box->text();
    return ticked;
}
} // namespace

class AdcAllChannelsTest : public QObject {
    Q_OBJECT
private slots:
    void allThenNone()
    {
        TerminalFixture f;
        QVERIFY(onTheAdcPage(f));
        f.adc->ADC[3]->click(); // one already ticked: it stays, and is not sent again
        f.board.drain();

        QVERIFY(pickFromPageMenu(f.adc->ADC[12], QStringLiteral("Alle"))); // on a channel's box
        QCOMPARE(tickedCaptions(*f.adc).size(), 16);
        QList<QByteArray> expected;
        for (int i = 0; i < 16; ++i)
            if (i != 3)
                expected << "ADC_IN_" + TerminalProtocol::channelCode(i).toLatin1();
        QCOMPARE(f.received(), expected);
        QVERIFY(f.find<AdcChart>(QStringLiteral("ADC_Chart"))->channelShown(15));

        QVERIFY(pickFromPageMenu(f.adc->Label12, QStringLiteral("Keine"))); // on the scale legend
        QCOMPARE(tickedCaptions(*f.adc), QStringList());
        QVERIFY(f.silent());
    }

    void lockedWhileTheScanRuns()
    {
        TerminalFixture f;
        QVERIFY(onTheAdcPage(f));
        f.adc->ADC[0]->click();
        f.adc->ADC_Cyc->click();
        f.board.drain();
        FormFixture::clickAsUser(f.adc->Label12, Qt::RightButton);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction *action : menu->actions())
            QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
        menu->close();
        f.adc->channelMenu->setAll(true); // (what "Alle" does) changes nothing
        QCOMPARE(tickedCaptions(*f.adc), QStringList{"A-00"});
        f.adc->ADC_Cyc->click();
    }
};

QTEST_MAIN(AdcAllChannelsTest)
#include "test_adc_all_channels.moc"
