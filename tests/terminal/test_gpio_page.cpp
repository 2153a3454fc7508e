// SPDX-License-Identifier: MIT
// The page "GPIO" against a pty board: the bytes of every command, the mode
// rule, toggling and cyclic reading tick by tick, the interlocks and the
// level answer.

#include "TerminalFixture.h"
#include "link/ComSettingsTab.h"
#include "widgets/TLedCheck.h"
#include "widgets/TStatusBar.h"

namespace {
// The eleven page controls that both the cyclic read and the toggle lock,
// apart from each one's own switch.
const QStringList kPinControls = {"GPIO_Time", "GPIO_Read", "GPIO_Port", "GPIO_Bit", "GPIO_Lo",
                                  "GPIO_Hi",   "Toggle_Time", "Mode_0", "Mode_1", "Mode_2", "Mode_3"};
} // namespace

// Drives the GPIO page and checks both directions of its traffic: control actions and timer ticks
// have to yield exact command bytes on the board's side, and answers fed in by boardSends have to
// show in GPIO_Val. Each test builds its own TerminalFixture, so no pin, mode or toggle phase
// carries over, not even between the rows of one table. Time moves only by f.clock.advance where
// ticks are counted. Bytes already sent have to be read or drained before silent() or the next
// compare, or they would count against the following step.
class GpioPageTest : public QObject {
    Q_OBJECT
private slots:
    // No ready() here: this is the state that construction alone gives, before a port is open.
    // Other tests build on these values, such as the 100 ms intervals, pin A00 and the toggle
    // phase 0.
    void startState()
    {
        TerminalFixture f;
        GpioPage *g = f.gpio;
        QCOMPARE(g->GPIO_Port->count(), 9);
        QCOMPARE(g->GPIO_Port->currentText(), QString("Port-A"));
        QCOMPARE(g->GPIO_Port->itemText(6), QString("Port-G (F429)"));
        QCOMPARE(g->GPIO_Bit->count(), 16);
        QCOMPARE(g->GPIO_Bit->currentText(), QString("BIT-0"));
        QCOMPARE(g->GPIO_Bit->itemText(15), QString("BIT-15"));
        QCOMPARE(g->Toggle_Time->currentText(), QString("100ms"));
        QCOMPARE(g->GPIO_Time->currentText(), QString("100ms"));
        QCOMPARE(g->GPIO_Time->count(), 6);
        QCOMPARE(g->GPIO_Val->text(), QString("0"));
        QVERIFY(g->GPIO_Val->isReadOnly());
        QCOMPARE(g->Label21->text(), QString::fromUtf8("Vorsicht !! Prüfen ob Pin benutzt"));
        QCOMPARE(g->Label22->text(), QString("werden kann (Kurzschlussgefahr)"));
        QCOMPARE(g->Label11->text(), QString("Pegel"));
        // With no mode preselected, the first click on any mode is a new selection and so sends
        // its command.
        for (QRadioButton *m : {g->Mode_0, g->Mode_1, g->Mode_2, g->Mode_3})
            QVERIFY(!m->isChecked());
        QCOMPARE(g->Mode_3->text(), QString("Digital-IN (Pull-Down)"));
        QVERIFY(!g->GPIO_Cyc->isChecked());
        QVERIFY(!g->GPIO_Toggle->isChecked());
        // The timers have to agree with the texts of the two lists from the start, before any pick
        // has set an interval.
        QCOMPARE(f.form->GPIO_Repeat->Interval(), 100);
        QCOMPARE(f.form->Toggle_Repeat->Interval(), 100);
        QVERIFY(!f.form->GPIO_Repeat->Enabled());
        QVERIFY(!f.form->Toggle_Repeat->Enabled());
        QCOMPARE(g->toggleHigh(), 0);
        // Tests look controls up by these object names, so a renamed control fails here with its
        // name in the message.
        for (const char *name : {"GPIO_Port", "GPIO_Bit", "Mode_0", "GPIO_Lo", "GPIO_Hi", "GPIO_Toggle",
                                 "Toggle_Time", "GPIO_Read", "GPIO_Val", "GPIO_Cyc", "GPIO_Time", "TabSheet5"})
            QVERIFY2(f.find<QWidget>(name), name);
    }

    // Port and bit are list indexes. The port index counts letters from A and the bit is written
    // with two digits: 3 and 12 give D12, 5 and 9 give F09. A00 and I15 are the two ends of the
    // lists.
    void singleCommands_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Hi D12") << 3 << 12 << "GPIO_Hi" << QByteArray("GPIO_HI_D12\r");
        QTest::newRow("Lo A00") << 0 << 0 << "GPIO_Lo" << QByteArray("GPIO_LO_A00\r");
        QTest::newRow("Read C07") << 2 << 7 << "GPIO_Read" << QByteArray("GPIO_RD_C07\r");
        QTest::newRow("Digital-OUT I15") << 8 << 15 << "Mode_0" << QByteArray("GPIO_OUT_I15\r");
        QTest::newRow("Digital-IN none B01") << 1 << 1 << "Mode_1" << QByteArray("GPIO_IN_WO_B01\r");
        QTest::newRow("Pull-Up E10") << 4 << 10 << "Mode_2" << QByteArray("GPIO_IN_PU_E10\r");
        QTest::newRow("Pull-Down F09") << 5 << 9 << "Mode_3" << QByteArray("GPIO_IN_PD_F09\r");
    }
    void singleCommands()
    {
        QFETCH(int, port);
        QFETCH(int, bit);
        QFETCH(QString, control);
        QFETCH(QByteArray, bytes);
        TerminalFixture f;
        QVERIFY(f.ready());
        FormFixture::userPick(f.gpio->GPIO_Port, port);
        FormFixture::userPick(f.gpio->GPIO_Bit, bit);
        QVERIFY(f.silent()); // choosing a pin sends nothing
        // The pin has to be picked before this click: a mode command carries the pin chosen at
        // that moment, and a later pick would only deselect the mode. QAbstractButton covers the
        // push buttons and the radio buttons alike.
        f.find<QAbstractButton>(control)->click();
        QCOMPARE(f.board.read(), bytes);
    }

    // The pin lists always hold a pin (they take no typing; a code without
    // one is the protocol's, tested there): at start it is A00.
    void thePinListsStartAtA00()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        QVERIFY(!f.gpio->GPIO_Port->isEditable() && !f.gpio->GPIO_Bit->isEditable());
        QTest::mouseClick(f.find<QAbstractButton>(QStringLiteral("GPIO_Hi")), Qt::LeftButton);
        QCOMPARE(f.board.read(), QByteArray("GPIO_HI_A00\r"));
    }

    // A mode command belongs to the change of selection, not to the click. A user's pick of
    // another port or bit clears the selection, so that the same mode can be sent again for the
    // new pin.
    void modeIsSentOnlyForANewSelection()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        GpioPage *g = f.gpio;
        g->Mode_0->click();
        QCOMPARE(f.board.read(), QByteArray("GPIO_OUT_A00\r"));
        g->Mode_0->click(); // already selected
        QVERIFY(f.silent());
        QVERIFY(g->Mode_0->isChecked());

        g->Mode_2->click();
        QCOMPARE(f.board.read(), QByteArray("GPIO_IN_PU_A00\r"));
        QVERIFY(!g->Mode_0->isChecked());

        FormFixture::userPick(g->GPIO_Bit, 5); // deselects every mode, sends nothing
        QVERIFY(f.silent());
        for (QRadioButton *m : {g->Mode_0, g->Mode_1, g->Mode_2, g->Mode_3})
            QVERIFY(!m->isChecked());
        // Mode_2 was also the last mode before the pick. It is sent again, now for A05, only
        // because the pick had deselected it.
        g->Mode_2->click();
        QCOMPARE(f.board.read(), QByteArray("GPIO_IN_PU_A05\r"));

        FormFixture::userPick(g->GPIO_Port, 3);
        QVERIFY(!g->Mode_2->isChecked());
        // The bit stays at 5 when the port changes, hence D05 and not D00.
        g->Mode_0->click();
        QCOMPARE(f.board.read(), QByteArray("GPIO_OUT_D05\r"));
    }

    // setCurrentIndex moves a list without Qt's activated signal, which stands for a user's
    // choice. Such a change has to leave the mode selected and send nothing, unlike the picks in
    // modeIsSentOnlyForANewSelection.
    void listChangeFromCodeKeepsTheMode()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        f.gpio->Mode_1->click();
        // Removes the mode command that the click has just sent; otherwise silent() below would
        // fail on it.
        f.board.drain();
        f.gpio->GPIO_Bit->setCurrentIndex(3);
        FormFixture::pump(5);
        QVERIFY(f.gpio->Mode_1->isChecked());
        QVERIFY(f.silent());
    }

    // Each tick flips the phase and sends the new level: from 0 the three ticks give 1, 0, 1, sent
    // as HI, LO, HI. Switching off leaves the phase at 1, so the first tick after switching on
    // again goes to 0 and sends LO.
    void toggleAlternatesAndKeepsItsPhase()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        GpioPage *g = f.gpio;
        FormFixture::userPick(g->GPIO_Port, 1);
        FormFixture::userPick(g->GPIO_Bit, 3);
        const QString level = g->GPIO_Val->text(); // (a pin picked shows no level yet)
        g->GPIO_Toggle->setChecked(true);
        QVERIFY(f.form->Toggle_Repeat->Enabled());
        QVERIFY(f.form->Toggle_Repeat->Periodic());
        QCOMPARE(f.form->Toggle_Repeat->Interval(), 100);
        const QByteArray expected[] = {"GPIO_HI_B03\r", "GPIO_LO_B03\r", "GPIO_HI_B03\r"};
        for (const QByteArray &bytes : expected) {
            f.clock.advance(100); // a tick
            QCOMPARE(f.board.read(), bytes);
        }
        QCOMPARE(g->toggleHigh(), 1);
        QCOMPARE(g->GPIO_Val->text(), level); // toggling does not read

        g->GPIO_Toggle->setChecked(false);
        QVERIFY(!f.form->Toggle_Repeat->Enabled());
        QVERIFY(!f.form->Toggle_Repeat->Periodic());
        f.clock.advance(1000); // no tick comes any more
        QVERIFY(f.silent());
        QCOMPARE(g->toggleHigh(), 1);

        g->GPIO_Toggle->setChecked(true);
        f.clock.advance(100);
        QCOMPARE(f.board.read(), QByteArray("GPIO_LO_B03\r"));
    }

    // The flip does not depend on a successful send. The tick with the port closed takes the phase
    // from 0 to 1 unsent, so the first tick after opening takes it back to 0 and the board gets LO
    // first, not HI.
    void togglePhaseFlipsWhileThePortIsClosed()
    {
        TerminalFixture f;
        f.tab->Terminal_EN->setChecked(true);
        f.gpio->GPIO_Toggle->setChecked(true);
        f.clock.advance(f.form->Toggle_Repeat->Interval()); // nothing can be sent, the phase still flips
        QCOMPARE(f.gpio->toggleHigh(), 1);
        QVERIFY(f.openPort());
        // Drops whatever came with the opening, so that the read below holds the tick's command
        // alone.
        f.board.drain();
        f.clock.advance(f.form->Toggle_Repeat->Interval());
        QCOMPARE(f.board.read(), QByteArray("GPIO_LO_A00\r"));
    }

    // "Close" and a device that goes away end a running toggle, with a note:
    // the next board opened gets no byte until the user starts it again.
    void portEndStopsToggle_data()
    {
        QTest::addColumn<bool>("lost");
        QTest::newRow("Close") << false;
        QTest::newRow("device lost") << true;
    }
    void portEndStopsToggle()
    {
        QFETCH(bool, lost);
        TerminalFixture f;
        QVERIFY(f.ready());
        f.form->PC_Main->setCurrentWidget(f.tab);
        FormFixture::clickAsUser(f.gpio->GPIO_Toggle);
        // One tick first, to prove that the toggle really runs before the port ends.
        f.clock.advance(100);
        QCOMPARE(f.board.read(), QByteArray("GPIO_HI_A00\r"));
        if (lost) {
            f.board.closeMaster();
            // The loss of the device is noticed some time after the board's side closes, so the
            // test waits for the LED to go out before it looks at the page.
            QTRY_VERIFY(!f.form->LED_Comport->Checked());
            f.errors(); // the loss's box
        } else {
            f.form->PC_Main->setCurrentWidget(f.form->comSettings);
            FormFixture::clickAsUser(f.form->comSettings->Btn_ComCLose);
        }
        QVERIFY(!f.gpio->GPIO_Toggle->isChecked());
        QVERIFY(f.gpio->GPIO_Port->isEnabled()); // unlocked as unchecking does
        QVERIFY2(f.form->StatusBar->panelText(0).endsWith(TForm1::toggleStoppedNote()),
                 qPrintable(f.form->StatusBar->panelText(0)));

        // A second pty stands for the next board. A toggle that had survived the end of the first
        // port would write its commands here.
        PtyPair next;
        QVERIFY(f.openPortAt(next.slavePath()));
        next.drain();
        f.clock.advance(1000); // ten intervals
        QCOMPARE(next.read(), QByteArray());
    }

    void cyclicReadSendsOneReadPerTick()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        GpioPage *g = f.gpio;
        FormFixture::userPick(g->GPIO_Port, 2);
        FormFixture::userPick(g->GPIO_Bit, 11);
        g->GPIO_Cyc->setChecked(true);
        QVERIFY(f.form->GPIO_Repeat->Enabled());
        QVERIFY(f.form->GPIO_Repeat->Periodic());
        QVERIFY(f.silent()); // nothing at switching on
        for (int tick = 0; tick < 3; ++tick) {
            // The exact compare after one interval shows both that a read goes out and that it is
            // a single one.
            f.clock.advance(f.form->GPIO_Repeat->Interval());
            QCOMPARE(f.board.read(), QByteArray("GPIO_RD_C11\r"));
        }
        g->GPIO_Cyc->setChecked(false);
        QVERIFY(!f.form->GPIO_Repeat->Enabled());
        QVERIFY(!f.form->GPIO_Repeat->Periodic());
        f.clock.advance(10 * f.form->GPIO_Repeat->Interval()); // no tick comes any more
        QVERIFY(f.silent());
    }

    // The timer itself drives the read and the toggle: the first command
    // one interval after switching on, then one at every interval.
    void cyclicActivitiesRunOnTheirTimers_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::newRow("cyclic read") << "GPIO_Cyc" << QList<QByteArray>{"GPIO_RD_A00\r", "GPIO_RD_A00\r"};
        QTest::newRow("toggle") << "GPIO_Toggle" << QList<QByteArray>{"GPIO_HI_A00\r", "GPIO_LO_A00\r"};
    }
    // Checks both edges of the interval: silent at 99 ms, a command at 100, silent at 199, the
    // second at 200. The box is switched off at 299 ms, one short of the third tick, which then
    // must not come.
    void cyclicActivitiesRunOnTheirTimers()
    {
        QFETCH(QString, box);
        QFETCH(QList<QByteArray>, commands);
        TerminalFixture f;
        QVERIFY(f.ready());
        QCheckBox *cyclic = f.find<QCheckBox>(box);
        cyclic->click();
        f.clock.advance(99);
        QVERIFY(f.silent());
        for (const QByteArray &command : commands) {
            f.clock.advance(1);
            QCOMPARE(f.board.read(), command);
            f.clock.advance(99);
            QVERIFY(f.silent());
        }
        cyclic->click();
        f.clock.advance(1000);
        QVERIFY(f.silent());
    }

    // Picks the last and the first entry, 1000 ms and 50 ms. The third compare shows that each
    // list sets its own timer only, and silent() that a new interval sends nothing by itself.
    void intervalLists()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        FormFixture::userPick(f.gpio->GPIO_Time, 5);
        QCOMPARE(f.form->GPIO_Repeat->Interval(), 1000);
        FormFixture::userPick(f.gpio->Toggle_Time, 0);
        QCOMPARE(f.form->Toggle_Repeat->Interval(), 50);
        QCOMPARE(f.form->GPIO_Repeat->Interval(), 1000);
        QVERIFY(f.silent());
    }

    // Each switch locks the eleven shared controls, the other switch of this page, CBRepeat and
    // ADC_Cyc, fourteen in all. Its own name is left out.
    void interlocks_data()
    {
        QTest::addColumn<QString>("sw");
        QTest::addColumn<QStringList>("locked");
        QTest::newRow("GPIO_Cyc") << "GPIO_Cyc" << (kPinControls + QStringList{"GPIO_Toggle", "CBRepeat", "ADC_Cyc"});
        QTest::newRow("GPIO_Toggle") << "GPIO_Toggle"
                                     << (kPinControls + QStringList{"GPIO_Cyc", "CBRepeat", "ADC_Cyc"});
    }
    void interlocks()
    {
        QFETCH(QString, sw);
        QFETCH(QStringList, locked);
        TerminalFixture f;
        QVERIFY(f.ready());
        QVERIFY(f.CBRepeat);
        QCOMPARE(f.lockedControls(), QStringList());
        auto *box = f.find<QCheckBox>(sw);
        box->click(); // by the user
        // The whole set is compared, so a control locked in addition fails as well as one left
        // free. Sorting makes the order within the rows irrelevant.
        QCOMPARE(f.lockedControls(), sorted(locked));
        // The running activity's own box has to stay enabled, or the user could not end it.
        QVERIFY(box->isEnabled());
        QVERIFY(f.gpio->GPIO_Val->isEnabled());
        QVERIFY(!f.CBRepeat->isEnabled());
        box->click();
        QCOMPARE(f.lockedControls(), QStringList());
        QVERIFY(f.CBRepeat->isEnabled());
    }

    // Switching off enables the listed controls without looking at whether
    // another activity still runs.
    void switchingOffUnlocksRegardlessOfOthers()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        f.adc->ADC_Cyc->setChecked(true); // locks GPIO_Cyc and GPIO_Toggle
        // setChecked also works on a disabled box, whereas click() would do nothing there.
        f.gpio->GPIO_Toggle->setChecked(true); // from code, despite the lock
        f.gpio->GPIO_Toggle->setChecked(false);
        QVERIFY(f.gpio->GPIO_Cyc->isEnabled());
        QVERIFY(f.CBRepeat->isEnabled());
        QVERIFY(f.adc->ADC_Cyc->isChecked());
        f.adc->ADC_Cyc->setChecked(false);
    }

    // An answer counts when it has exactly 13 characters without its line end and starts with
    // GPIO_RD_ in capitals; the 13th is shown as it stands. In "GPIO_RD_Z~ !L" the prefix takes 8,
    // "Z~ !" is skipped and L is the level. The row with the leading blank also has 13 characters,
    // so it fails by its prefix alone. Rejected rows leave the "0" of the start.
    void levelAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("13 characters") << QByteArray("GPIO_RD_A00=1\r") << "1";
        QTest::newRow("9..12 not examined") << QByteArray("GPIO_RD_Z~ !L\r") << "L";
        QTest::newRow("other pin than selected") << QByteArray("GPIO_RD_I15:1\r") << "1";
        QTest::newRow("line feed dropped") << QByteArray("GPIO_RD_A00=1\r\n") << "1";
        QTest::newRow("12 characters") << QByteArray("GPIO_RD_A00=\r") << "0";
        QTest::newRow("14 characters") << QByteArray("GPIO_RD_A00=11\r") << "0";
        QTest::newRow("lower-case prefix") << QByteArray("gpio_rd_A00=1\r") << "0";
        QTest::newRow("blank before prefix") << QByteArray(" GPIO_RD_A00=\r") << "0";
    }
    void levelAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, shown);
        TerminalFixture f;
        QVERIFY(f.ready());
        f.boardSends(answer);
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), shown);
        QVERIFY(f.errors().isEmpty());
    }

    void levelAnswersKeepTheLastLevel()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        // Two answers in one write are taken apart at the carriage return, and the later one
        // decides what is shown.
        f.boardSends("GPIO_RD_A00=1\rGPIO_RD_A00=0\r");
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QString("0"));
        // "1" has to stand in the display before the next answer, whose 13th character is 0; with
        // "0" already there, a wrongly accepted level could not be told from an ignored one.
        f.boardSends("GPIO_RD_A00=1\r");
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QString("1"));
        // 14 characters, the 13th another level: ignored, "1" stays. (The
        // display is brought up to date at once, so that an accepted level
        // would show before the check.)
        f.boardSends("GPIO_RD_A00=01\r");
        f.gpio->flushDisplay();
        QCOMPARE(f.gpio->GPIO_Val->text(), QString("1"));
    }

    // Picking another pin clears "Pegel": the old pin's level never stands
    // under the new pin's name.
    void anotherPinClearsTheLevel_data()
    {
        QTest::addColumn<bool>("port");
        QTest::newRow("another port") << true;
        QTest::newRow("another bit") << false;
    }
    void anotherPinClearsTheLevel()
    {
        QFETCH(bool, port);
        TerminalFixture f;
        QVERIFY(f.ready());
        f.form->PC_Main->setCurrentWidget(f.tab);
        QComboBox *list = port ? f.gpio->GPIO_Port : f.gpio->GPIO_Bit;
        f.boardSends("GPIO_RD_A00=1\r");
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QString("1"));
        // Index 3 exists in both lists and gives D00 or A03, in either case a pin other than A00.
        FormFixture::userPick(list, 3);
        // The field becomes empty rather than "0", which would read as a level of the new pin.
        QCOMPARE(f.gpio->GPIO_Val->text(), QString());
        // The answer still names A00 although another pin is selected; it is shown because the
        // characters of the pin are not examined.
        f.boardSends("GPIO_RD_A00=1\r"); // the new pin's answer shows
        QTRY_COMPARE(f.gpio->GPIO_Val->text(), QString("1"));
    }
};

// Supplies main(), which runs the private slots, with a _data slot feeding the test of the same
// name. The moc include after it is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(GpioPageTest)
#include "test_gpio_page.moc"
