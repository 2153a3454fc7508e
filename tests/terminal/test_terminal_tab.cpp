// SPDX-License-Identifier: MIT
// The Terminal tab's frame: the "enable" switch locking and unlocking the
// pages and stopping the cyclic read and the scan, the decoder's routing, and
// the start-up defaults.

#include "TerminalFixture.h"

#include <QLabel>

#include "base/KError.h"

// Drives the tab's controls as a user would and checks two sides of the result: the widgets' state
// and the bytes that reach the simulated board. Each test builds its own TerminalFixture, so no
// state passes between tests and their order does not matter. Calling ready(false) leaves the
// pages locked, while ready() hands over an unlocked tab. Timers run on the fixture's stepped
// clock, so a tick happens only when a test advances it, and reading the board's input afterwards
// shows what that tick sent.
class TerminalTabTest : public QObject {
    Q_OBJECT
private slots:
    void startState()
    {
        TerminalFixture f;
        TerminalTab *t = f.tab;
        QCOMPARE(f.find<QTabWidget>("Terminal_Main"), t->Terminal_Main);
        QCOMPARE(f.find<QCheckBox>("Terminal_EN"), t->Terminal_EN);
        QVERIFY(!t->Terminal_Main->isEnabled());
        QCOMPARE(t->Terminal_Main->count(), 2);
        QCOMPARE(t->Terminal_Main->tabText(0), QString("GPIO"));
        QCOMPARE(t->Terminal_Main->tabText(1), QString("ADC"));
        QCOMPARE(t->Terminal_Main->currentIndex(), 0);
        QCOMPARE(t->Terminal_EN->text(), QString("enable"));
        QVERIFY(!t->Terminal_EN->isChecked());
        QVERIFY(t->Terminal_EN->isEnabled()); // not locked with the pages
        QCOMPARE(f.find<QLabel>("Label9")->text(),
                 QString::fromUtf8("Hinweis : zum benutzen muß im STM32F4 die \"Terminal Library\" aktiviert sein."));
        // Locked pages: no user action reaches a handler.
        QVERIFY(!f.gpio->GPIO_Hi->isEnabled());
        QVERIFY(!f.adc->ADC[0]->isEnabled());
    }

    // Relies on Qt ignoring click() on a disabled button, and a button counts as disabled when an
    // ancestor is, so locking the page control alone is enough to keep these three clicks from
    // sending.
    void lockedPagesSendNothing()
    {
        TerminalFixture f;
        QVERIFY(f.ready(false));
        f.gpio->GPIO_Hi->click();
        f.gpio->Mode_0->click();
        f.adc->ADC[3]->click();
        QVERIFY(f.silent());
    }

    void enablingOnlyUnlocks()
    {
        TerminalFixture f;
        QVERIFY(f.ready(false));
        f.tab->Terminal_EN->click();
        QVERIFY(f.tab->Terminal_Main->isEnabled());
        QVERIFY(f.gpio->GPIO_Hi->isEnabled());
        QVERIFY(f.silent());
        QVERIFY(!f.form->GPIO_Repeat->Enabled());
        QVERIFY(!f.form->Toggle_Repeat->Enabled());
        QVERIFY(!f.form->ADC_Repeat->Enabled());
        // The click proves the unlocking reaches the handlers: the same button sent nothing while
        // locked, and now it addresses A00, the pin selected at start.
        f.gpio->GPIO_Hi->click();
        QCOMPARE(f.board.read(), QByteArray("GPIO_HI_A00\r"));
    }

    void disablingStopsTheScan()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        f.adc->ADC[1]->setChecked(true);
        f.adc->ADC_Cyc->click();
        f.clock.advance(f.form->ADC_Repeat->Interval()); // the scan's first tick
        QCOMPARE(f.received(), QList<QByteArray>({"ADC_IN_A01", "ADC_RD_A01"}));

        f.tab->Terminal_EN->click();
        QVERIFY(!f.adc->ADC_Cyc->isChecked());
        QVERIFY(!f.form->ADC_Repeat->Enabled());
        QVERIFY(!f.tab->Terminal_Main->isEnabled());
        // Re-enabled by the scan's own handler, locked only by the page control.
        QCOMPARE(f.lockedControls(), QStringList());
        // isEnabledTo leaves out the lock of the page control itself, so it shows whether the scan
        // released its own lock on these controls. isEnabled, used two lines below, also counts
        // the ancestor and is therefore still false.
        QVERIFY(f.adc->ADC[1]->isEnabledTo(f.tab->Terminal_Main));
        QVERIFY(f.adc->ADC_MW->isEnabledTo(f.tab->Terminal_Main));
        QVERIFY(!f.adc->ADC_MW->isEnabled());
        QVERIFY(f.CBRepeat->isEnabled());
        f.clock.advance(10 * f.form->ADC_Repeat->Interval()); // no tick comes any more
        QVERIFY(f.silent());

        f.tab->Terminal_EN->click(); // nothing restarts
        QVERIFY(!f.adc->ADC_Cyc->isChecked());
        QVERIFY(f.adc->ADC_MW->isEnabled());
        QVERIFY(f.silent());
    }

    void disablingStopsTheCyclicRead()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        f.gpio->GPIO_Cyc->click();
        f.clock.advance(f.form->GPIO_Repeat->Interval()); // a tick
        QCOMPARE(f.board.read(), QByteArray("GPIO_RD_A00\r"));

        // setChecked emits toggled but not clicked, so this passes only if the stop hangs on the
        // change of state and not on the user's click.
        f.tab->Terminal_EN->setChecked(false);
        QVERIFY(!f.gpio->GPIO_Cyc->isChecked());
        QVERIFY(!f.form->GPIO_Repeat->Enabled());
        QCOMPARE(f.lockedControls(), QStringList());
        QVERIFY(f.gpio->GPIO_Toggle->isEnabledTo(f.tab->Terminal_Main));
        QVERIFY(f.CBRepeat->isEnabled());
        f.clock.advance(10 * f.form->GPIO_Repeat->Interval()); // no tick comes any more
        QVERIFY(f.silent());
    }

    // The toggle is the exception among the periodic actions: locking the tab ends the scan and
    // the cyclic read, but the toggle keeps its timer, its checked button and the locks it placed.
    void disablingLeavesTheToggleRunning()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        f.gpio->GPIO_Toggle->click();
        f.clock.advance(f.form->Toggle_Repeat->Interval()); // a tick
        QCOMPARE(f.board.read(), QByteArray("GPIO_HI_A00\r"));
        // Taken while the toggle runs, so the later comparison shows that disabling the tab
        // neither releases nor adds a lock.
        const QStringList lockedByToggle = f.lockedControls();

        f.tab->Terminal_EN->click();
        QVERIFY(!f.tab->Terminal_Main->isEnabled());
        QVERIFY(f.gpio->GPIO_Toggle->isChecked());
        QVERIFY(f.form->Toggle_Repeat->Enabled());
        QCOMPARE(f.lockedControls(), lockedByToggle);
        QVERIFY(!f.CBRepeat->isEnabled());
        f.clock.advance(f.form->Toggle_Repeat->Interval()); // a tick
        // The first tick sent HI and this one sends LO, so the alternation carries on across the
        // disabling instead of starting over.
        QCOMPARE(f.board.read(), QByteArray("GPIO_LO_A00\r"));

        // Only after enabling the tab again can the user stop it.
        f.tab->Terminal_EN->click();
        f.gpio->GPIO_Toggle->click();
        QVERIFY(!f.form->Toggle_Repeat->Enabled());
        QCOMPARE(f.lockedControls(), QStringList());
    }

    void disabledTabGetsNoAnswers()
    {
        TerminalFixture f;
        QVERIFY(f.ready(false));
        f.boardSends("GPIO_RD_A00=1\rADC_RD_A00:1000\r");
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QString("0"));
        QTRY_COMPARE(f.adc->Value[0]->text(), QString("0"));
    }

    // Both answers in one notification, with other lines between them.
    void decoderRoutesEachAnswer()
    {
        // The level shows B07 although A00 is the selected pin, and the lower-case line must not
        // replace its 1 with 0. The line feed after the GPIO answer stands directly before the ADC
        // answer, which must still be recognised. B00 is channel index 8, and 0815 is shown as the
        // decimal number 815.
        TerminalFixture f;
        QVERIFY(f.ready());
        f.boardSends("OK\rGPIO_RD_B07=1\r\nADC_RD_B00:0815\rgpio_rd_A00=0\r");
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QString("1"));
        QTRY_COMPARE(f.adc->Value[8]->text(), QString("815"));
        QTRY_COMPARE(f.adc->ProgressBar[8]->value(), 815);
        QVERIFY(f.errors().isEmpty());
    }

    void decoderCalledDirectly()
    {
        // The GPIO value is shown as the text it came as, here H, while an ADC value is parsed as
        // a number, so 0042 becomes 42.
        TerminalFixture f;
        // Decoded answers reach the widgets at the next frame (flushDisplay: now).
        f.tab->command("GPIO_RD_A00=H");
        f.gpio->flushDisplay();
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QString("H"));
        f.tab->command("ADC_RD_C01:0042");
        f.adc->flushDisplay();
        QTRY_COMPARE(f.adc->Value[11]->text(), QString("42"));
        // A value with spaces in it is no number: the call throws, and flushing afterwards must
        // still show the 42 from before.
        QVERIFY_THROWS_EXCEPTION(KError, f.tab->command("ADC_RD_C01:4 2 "));
        f.adc->flushDisplay();
        QTRY_COMPARE(f.adc->Value[11]->text(), QString("42"));
        // Several answers within one frame: the last one of each channel shows.
        f.tab->command("ADC_RD_C01:0001");
        f.tab->command("ADC_RD_C01:0002");
        f.tab->command("ADC_RD_A00:0003");
        f.adc->flushDisplay();
        QTRY_COMPARE(f.adc->Value[11]->text(), QString("2"));
        // The frame keeps one pending value per channel, not one overall: C01 ends at 2, its later
        // value, and A00 still gets its 3.
        QTRY_COMPARE(f.adc->Value[0]->text(), QString("3"));
    }

    void startupDefaults()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        f.tab->Terminal_Main->setCurrentIndex(1);
        f.gpio->GPIO_Port->setCurrentIndex(4);
        f.gpio->GPIO_Bit->setCurrentIndex(9);
        f.gpio->Mode_3->click();
        f.gpio->GPIO_Toggle->setChecked(true);
        // Without this tick the toggle would not have left its starting phase, and the later check
        // for 0 would prove nothing. The scan's tick below moves adcIndex to 6 for the same
        // reason.
        f.clock.advance(f.form->Toggle_Repeat->Interval()); // a tick
        f.gpio->GPIO_Toggle->setChecked(false);
        f.adc->ADC[6]->setChecked(true);
        f.adc->ADC_Cyc->setChecked(true);
        f.clock.advance(f.form->ADC_Repeat->Interval()); // a tick
        f.adc->ADC_Cyc->setChecked(false);
        QCOMPARE(f.adc->adcIndex(), 6);
        // Throws away what the preparation sent, so that the final silence check covers
        // startupDefaults alone.
        f.board.drain();

        f.tab->startupDefaults();
        QCOMPARE(f.tab->Terminal_Main->currentIndex(), 0);
        QCOMPARE(f.gpio->GPIO_Port->currentIndex(), 0);
        QCOMPARE(f.gpio->GPIO_Bit->currentIndex(), 0);
        QCOMPARE(f.gpio->toggleHigh(), 0);
        QCOMPARE(f.adc->adcIndex(), 0);
        // Lets the event loop run, so that a handler or a send that was merely queued would show
        // up in the two checks below.
        FormFixture::pump(5);
        QVERIFY(f.gpio->Mode_3->isChecked()); // list changes from code run no handler
        QVERIFY(f.silent());
    }
};

// Supplies main, which runs the private slots as test cases. The moc include has to follow because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TerminalTabTest)
#include "test_terminal_tab.moc"
