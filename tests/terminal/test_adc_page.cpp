// SPDX-License-Identifier: MIT
// The page "ADC" against a pty board: enabling channels, averaging, the scan
// tick by tick, the interlocks, and value answers moving the right row.

#include "TerminalFixture.h"

namespace {
// Builds the object names "ADC_0" to "ADC_15", counted from 0. interlocks() compares them with
// lockedControls(), which sorts as text ("ADC_10" comes before "ADC_2"), so the list has to go
// through sorted() before it is compared.
QStringList channelBoxes()
{
    QStringList names;
    for (int i = 0; i < 16; ++i)
        names << QStringLiteral("ADC_%1").arg(i);
    return names;
}
} // namespace

// Each test function, and each data row, builds its own TerminalFixture, so no checked channel,
// scan position or error message carries over. Time is the fixture's clock: a scan tick comes when
// a test advances it, which makes the commands on the line countable one by one.
class AdcPageTest : public QObject {
    Q_OBJECT
private slots:
    // Looks at the page as it is built: ready() is not called, so the port is not opened here and
    // the tab is not enabled.
    void startState()
    {
        TerminalFixture f;
        const QStringList captions = {"A-00", "A-01", "A-02", "A-03", "A-04", "A-05", "A-06", "A-07",
                                      "B-00", "B-01", "C-00", "C-01", "C-02", "C-03", "C-04", "C-05"};
        for (int i = 0; i < 16; ++i) {
            // The boxes are named from 0, the bars and value fields from 1: the last channel is
            // ADC_15, ProgressBar16 and Value16, with the caption "C-05".
            auto *box = f.find<QCheckBox>(QStringLiteral("ADC_%1").arg(i));
            auto *bar = f.find<QProgressBar>(QStringLiteral("ProgressBar%1").arg(i + 1));
            auto *value = f.find<QLineEdit>(QStringLiteral("Value%1").arg(i + 1));
            QVERIFY(box && bar && value);
            // The other tests reach the widgets through these arrays, so each element must be the
            // very widget that bears the name.
            QCOMPARE(box, f.adc->ADC[size_t(i)]);
            QCOMPARE(bar, f.adc->ProgressBar[size_t(i)]);
            QCOMPARE(box->text(), captions[i]);
            QVERIFY(!box->isChecked());
            QCOMPARE(bar->minimum(), 0);
            QCOMPARE(bar->maximum(), 4095);
            QCOMPARE(bar->value(), 0);
            QCOMPARE(value->text(), QString("0"));
            QVERIFY(value->isReadOnly());
        }
        QCOMPARE(f.adc->ADC_MW->count(), 8);
        QCOMPARE(f.adc->ADC_MW->currentText(), QString("keine"));
        QCOMPARE(f.adc->ADC_MW->itemText(7), QString("128"));
        QCOMPARE(f.adc->ADC_Time->currentText(), QString("100ms"));
        QCOMPARE(f.adc->ADC_Cyc->text(), QString("Cyclic"));
        QCOMPARE(f.adc->Label12->text(), QString("[0=0V...4095=URef]"));
        QCOMPARE(f.adc->Label10->text(), QString("Mittelwerte"));
        // Must agree with the entry shown in ADC_Time ("100ms"); scanRunsOnItsTimer() counts on
        // these 100 ms without picking an interval.
        QCOMPARE(f.form->ADC_Repeat->Interval(), 100);
        QVERIFY(!f.form->ADC_Repeat->Enabled());
        QCOMPARE(f.adc->adcIndex(), 0);
        QVERIFY(f.find<QWidget>("TabSheet6"));
    }

    void checkingAChannelEnablesItOnTheBoard()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        // Index to code: 0 to 7 are A00 to A07, 8 and 9 are B00 and B01, 10 to 15 are C00 to C05.
        // The code on the line has no hyphen, unlike the caption.
        const char *codes[] = {"A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07",
                               "B00", "B01", "C00", "C01", "C02", "C03", "C04", "C05"};
        for (int i = 0; i < 16; ++i) {
            f.adc->ADC[size_t(i)]->click();
            // Read after each click, so that a command is matched to the channel that caused it
            // and a second one would show up in the next comparison.
            QCOMPARE(f.board.read(), QByteArray("ADC_IN_") + codes[i] + "\r");
        }
        f.adc->ADC[9]->click(); // unchecking "B-01" sends nothing
        QVERIFY(!f.adc->ADC[9]->isChecked());
        QVERIFY(f.silent());
    }

    void averaging_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("bytes");
        // The command carries the position in the list, not the number shown there: the entry
        // "128" at position 7 gives "ADC_SET_MW_7". Position 0 is left out here because
        // averaging() picks it on the way back.
        for (int n = 1; n < 8; ++n)
            QTest::addRow("position %d", n) << n << QByteArray("ADC_SET_MW_") + QByteArray::number(n) + "\r";
    }
    void averaging()
    {
        QFETCH(int, position);
        QFETCH(QByteArray, bytes);
        TerminalFixture f;
        QVERIFY(f.ready());
        FormFixture::userPick(f.adc->ADC_MW, position);
        QCOMPARE(f.board.read(), bytes);
        FormFixture::userPick(f.adc->ADC_MW, 0); // back to "keine"
        QCOMPARE(f.board.read(), QByteArray("ADC_SET_MW_0\r"));
    }

    void averagingFromCodeSendsNothing()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        // QComboBox emits currentIndexChanged for a change made by code too, but activated only
        // for a choice by the user. Sending must therefore hang on the user's choice, or setting
        // the list from code would reach the board.
        f.adc->ADC_MW->setCurrentIndex(4);
        FormFixture::pump(5);
        QVERIFY(f.silent());
    }

    void intervalList()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        FormFixture::userPick(f.adc->ADC_Time, 3);
        QCOMPARE(f.form->ADC_Repeat->Interval(), 250);
        FormFixture::userPick(f.adc->ADC_Time, 0);
        QCOMPARE(f.form->ADC_Repeat->Interval(), 50);
    }

    // Each row: the checked channels, then the commands of successive ticks
    // ("" for a tick that sends nothing).
    void scan_data()
    {
        // A tick first moves on to the next checked channel and then reads it. From index 0 with
        // 0, 3 and 15 checked the order is 3, 15, 0, so A-00 comes last in the first round. With
        // only A-00 checked the search goes round and comes back to it.
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<QByteArray>>("ticks");
        QTest::newRow("A-00, A-03, C-05")
            << QList<int>{0, 3, 15}
            << QList<QByteArray>{"ADC_RD_A03", "ADC_RD_C05", "ADC_RD_A00", "ADC_RD_A03", "ADC_RD_C05", "ADC_RD_A00"};
        QTest::newRow("only A-00") << QList<int>{0}
                                   << QList<QByteArray>{"ADC_RD_A00", "ADC_RD_A00", "ADC_RD_A00"};
        QTest::newRow("B-00 and C-00") << QList<int>{8, 10}
                                       << QList<QByteArray>{"ADC_RD_B00", "ADC_RD_C00", "ADC_RD_B00"};
        QTest::newRow("none") << QList<int>{} << QList<QByteArray>{"", "", ""};
    }
    void scan()
    {
        QFETCH(QList<int>, checked);
        QFETCH(QList<QByteArray>, ticks);
        TerminalFixture f;
        QVERIFY(f.ready());
        for (int i : checked)
            f.adc->ADC[size_t(i)]->setChecked(true);
        // Checking the boxes has sent their ADC_IN_ commands; they must be gone before the scan
        // starts, or the first tick's comparison would see them.
        f.board.drain();
        f.adc->ADC_Cyc->setChecked(true);
        QVERIFY(f.form->ADC_Repeat->Enabled());
        QVERIFY(f.form->ADC_Repeat->Periodic());
        // Starting only sets the position. A command sent at this point would spoil the comparison
        // for the first tick.
        QCOMPARE(f.adc->adcIndex(), 0);
        for (const QByteArray &command : ticks) {
            f.clock.advance(f.form->ADC_Repeat->Interval()); // a tick
            if (command.isEmpty())
                QVERIFY(f.silent());
            else
                QCOMPARE(f.board.read(), command + "\r");
        }
        // With nothing checked the search must come to an end and leave the position where it was.
        if (checked.isEmpty())
            QCOMPARE(f.adc->adcIndex(), 0);
        f.adc->ADC_Cyc->setChecked(false);
        QVERIFY(!f.form->ADC_Repeat->Enabled());
        QVERIFY(!f.form->ADC_Repeat->Periodic());
        f.clock.advance(10 * f.form->ADC_Repeat->Interval()); // no tick comes any more
        QVERIFY(f.silent());
    }

    // Two ticks take the scan from 0 over 5 to 9. If the position were kept across the restart,
    // the next command would be for A00; starting again from 0 makes it A05.
    void scanRestartsAtIndexZero()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        for (int i : {0, 5, 9})
            f.adc->ADC[size_t(i)]->setChecked(true);
        f.board.drain();
        f.adc->ADC_Cyc->setChecked(true);
        f.clock.advance(f.form->ADC_Repeat->Interval()); // a tick
        f.clock.advance(f.form->ADC_Repeat->Interval()); // a tick
        QCOMPARE(f.received(), (QList<QByteArray>{"ADC_RD_A05", "ADC_RD_B01"}));
        f.adc->ADC_Cyc->setChecked(false);
        f.adc->ADC_Cyc->setChecked(true);
        QCOMPARE(f.adc->adcIndex(), 0);
        f.clock.advance(f.form->ADC_Repeat->Interval()); // a tick
        QCOMPARE(f.board.read(), QByteArray("ADC_RD_A05\r"));
        f.adc->ADC_Cyc->setChecked(false);
    }

    // The tab is enabled without ready(), so the port is still closed. The first tick moves the
    // position from 0 to 2 although its command goes nowhere; once the port is open the scan goes
    // on with channel 4 and does not make up for A02.
    void scanWithThePortClosedStillSteps()
    {
        TerminalFixture f;
        f.tab->Terminal_EN->setChecked(true);
        f.adc->ADC[2]->setChecked(true); // nothing can be sent
        f.adc->ADC[4]->setChecked(true);
        f.adc->ADC_Cyc->setChecked(true);
        f.clock.advance(f.form->ADC_Repeat->Interval()); // a tick
        QCOMPARE(f.adc->adcIndex(), 2);
        QVERIFY(f.openPort());
        f.board.drain();
        f.clock.advance(f.form->ADC_Repeat->Interval()); // a tick
        QCOMPARE(f.board.read(), QByteArray("ADC_RD_A04\r"));
        f.adc->ADC_Cyc->setChecked(false);
    }

    // The timer itself drives the scan: one channel read at every interval.
    void scanRunsOnItsTimer()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        f.adc->ADC[1]->click();
        f.adc->ADC[4]->click();
        f.board.drain();
        f.adc->ADC_Cyc->click();
        // One millisecond short of the 100 ms interval, so nothing may be sent yet.
        f.clock.advance(99);
        QVERIFY(f.silent());
        // Each round is 1 ms to reach the tick and 99 ms up to just before the next, so the
        // commands fall at 100, 200 and 300 ms.
        for (const char *command : {"ADC_RD_A01\r", "ADC_RD_A04\r", "ADC_RD_A01\r"}) {
            f.clock.advance(1);
            QCOMPARE(f.board.read(), QByteArray(command));
            f.clock.advance(99);
        }
        // Stopped at 399 ms, 1 ms before the fourth tick is due; that tick must not come any more.
        f.adc->ADC_Cyc->click();
        f.clock.advance(1000);
        QVERIFY(f.silent());
    }

    void interlocks()
    {
        TerminalFixture f;
        QVERIFY(f.ready());
        QVERIFY(f.CBRepeat);
        f.adc->ADC_Cyc->click();
        // The whole list is compared, so a control locked by mistake fails the test as well as one
        // left free. ADC_Cyc has to stay out of it, since it is what ends the scan.
        QCOMPARE(f.lockedControls(),
                 sorted(channelBoxes() + QStringList{"ADC_Time", "ADC_MW", "CBRepeat", "GPIO_Cyc", "GPIO_Toggle"}));
        QVERIFY(f.adc->ADC_Cyc->isEnabled());
        QVERIFY(f.adc->Value[0]->isEnabled());
        f.adc->ADC_Cyc->click();
        QCOMPARE(f.lockedControls(), QStringList());
        QVERIFY(f.CBRepeat->isEnabled());
    }

    // Each answer is 15 characters long: "ADC_RD_", a three-character code, one separator (":",
    // "=" or a blank) and four characters of value. The channel letter may be in either case. The
    // bar is limited to 0 to 4095, while the field shows the number as converted: "9999" fills the
    // bar and still reads 9999, "0100" reads 100.
    void valueAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("field");
        QTest::newRow("a07 full") << QByteArray("ADC_RD_a07:4095") << 7 << 4095 << "4095";
        QTest::newRow("A00") << QByteArray("ADC_RD_A00=1234") << 0 << 1234 << "1234";
        QTest::newRow("c05 = C05") << QByteArray("ADC_RD_c05 0100") << 15 << 100 << "100";
        QTest::newRow("B01 leading blanks") << QByteArray("ADC_RD_B01:  17") << 9 << 17 << "17";
        QTest::newRow("negative: bar empty") << QByteArray("ADC_RD_C00:-123") << 10 << 0 << "-123";
        QTest::newRow("above range: bar full") << QByteArray("ADC_RD_C02:9999") << 12 << 4095 << "9999";
        QTest::newRow("hex") << QByteArray("ADC_RD_A02:$7FF") << 2 << 2047 << "2047";
    }
    void valueAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, channel);
        QFETCH(int, bar);
        QFETCH(QString, field);
        TerminalFixture f;
        QVERIFY(f.ready());
        f.adc->ProgressBar[size_t(channel)]->setValue(500); // so an empty bar shows
        f.boardSends(answer + "\r");
        for (int i = 0; i < 16; ++i) {
            if (i == channel) {
                QTRY_COMPARE(f.adc->ProgressBar[size_t(i)]->value(), bar);
                QTRY_COMPARE(f.adc->Value[size_t(i)]->text(), field);
            } else {
                QTRY_COMPARE(f.adc->ProgressBar[size_t(i)]->value(), 0);
                QTRY_COMPARE(f.adc->Value[size_t(i)]->text(), QString("0"));
            }
        }
        QVERIFY(f.errors().isEmpty());
    }

    // The values here are valid numbers, so the rows fail on form alone: a length other than 15, a
    // code without a channel, or a prefix in lower case, which unlike the channel letter is not
    // accepted. Such lines are dropped without a message.
    void ignoredAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("14 characters") << QByteArray("ADC_RD_A00:123");
        QTest::newRow("16 characters") << QByteArray("ADC_RD_A00:12345");
        QTest::newRow("unknown letter") << QByteArray("ADC_RD_D00:1000");
        QTest::newRow("beyond B") << QByteArray("ADC_RD_B02:1000");
        QTest::newRow("beyond C") << QByteArray("ADC_RD_c06:1000");
        QTest::newRow("lower-case prefix") << QByteArray("adc_rd_A00:1000");
    }
    void ignoredAnswers()
    {
        QFETCH(QByteArray, answer);
        TerminalFixture f;
        QVERIFY(f.ready());
        f.boardSends(answer + "\r");
        for (int i = 0; i < 16; ++i) {
            QTRY_COMPARE(f.adc->ProgressBar[size_t(i)]->value(), 0);
            QTRY_COMPARE(f.adc->Value[size_t(i)]->text(), QString("0"));
        }
        QVERIFY(f.errors().isEmpty());
    }

    // A value that is not a number changes nothing, shows the conversion
    // message, and reception goes on with later lines.
    void badValue_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("value");
        QTest::newRow("blank between digits") << QByteArray("ADC_RD_A00:12 4") << "12 4";
        QTest::newRow("trailing blank") << QByteArray("ADC_RD_A00:123 ") << "123 ";
        QTest::newRow("letter") << QByteArray("ADC_RD_A00:1g00") << "1g00";
        // The value is converted before the code is looked up: this line gives a message although
        // there is no channel Q99, whereas "ADC_RD_D00:1000" in ignoredAnswers_data() passes
        // silently.
        QTest::newRow("unknown code") << QByteArray("ADC_RD_Q99:abcd") << "abcd";
    }
    void badValue()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, value);
        TerminalFixture f;
        QVERIFY(f.ready());
        f.boardSends(answer + "\r");
        // The message quotes the four characters as received, including a trailing blank. Leading
        // blanks are no error, as the "B01" row of valueAnswers_data() shows.
        QCOMPARE(f.errors(), QStringList{QString::fromUtf8("'%1' ist kein gültiger Integerwert.").arg(value)});
        QTRY_COMPARE(f.adc->ProgressBar[0]->value(), 0);
        QTRY_COMPARE(f.adc->Value[0]->text(), QString("0"));
        f.boardSends("ADC_RD_A00:0321\r");
        QTRY_COMPARE(f.adc->Value[0]->text(), QString("321"));
        QTRY_COMPARE(f.adc->ProgressBar[0]->value(), 321);
        // Still the one message from the bad line: the good line after it added none.
        QCOMPARE(f.errors().size(), 1);
    }
};

// The tests need widgets, so this main creates a QApplication. The class with Q_OBJECT stands in a
// .cpp file, which is why its moc output is included below it.
QTEST_MAIN(AdcPageTest)
#include "test_adc_page.moc"
