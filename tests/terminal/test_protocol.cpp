// SPDX-License-Identifier: MIT
// The terminal vocabulary without widgets: pin codes, channel codes, the scan
// step and the decoding of the board's two answers.

#include <QtTest>

#include "base/KError.h"
#include "terminal/TerminalProtocol.h"

namespace tp = TerminalProtocol;

namespace {
// Turns a list of channel indices into the flag array that searchNext() takes. The empty braces
// set every flag to false first. Indices must lie in 0 to kChannelCount - 1, as they are used
// unchecked.
std::array<bool, tp::kChannelCount> channels(std::initializer_list<int> checked)
{
    std::array<bool, tp::kChannelCount> set{};
    for (int i : checked)
        set[size_t(i)] = true;
    return set;
}

// Prefix, code and colon make 11 characters with a three-character code, so a value of four
// characters gives the 15 that decodeAdc() accepts.
QByteArray adcLine(const char *code, const char *value) { return QByteArray("ADC_RD_") + code + ":" + value; }
} // namespace

// The functions under test are called directly, with no fixture, port or clock. Tables feed most
// of the tests. A result that may be missing comes back as an empty string, an empty optional or
// -1, and the tests check those cases next to the valid ones.
class Protocol : public QObject {
    Q_OBJECT
private slots:
    void pinCode_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("bit");
        QTest::addColumn<QString>("code");
        QTest::newRow("Port-A BIT-0") << 0 << 0 << "A00";
        QTest::newRow("Port-C BIT-7") << 2 << 7 << "C07";
        QTest::newRow("Port-D BIT-12") << 3 << 12 << "D12";
        QTest::newRow("Port-I BIT-15") << 8 << 15 << "I15";
        QTest::newRow("Port-G BIT-9") << 6 << 9 << "G09";
        QTest::newRow("Port-H BIT-10") << 7 << 10 << "H10";
        // An index outside its table, -1 included, drops only its own part of the code: without a
        // port, bit 5 is still "05", and without a bit, port 1 is still "B".
        QTest::newRow("no port") << -1 << 5 << "05";
        QTest::newRow("port beyond table") << 9 << 5 << "05";
        QTest::newRow("no bit") << 1 << -1 << "B";
        QTest::newRow("bit beyond table") << 1 << 16 << "B";
        QTest::newRow("neither") << -1 << -1 << "";
    }
    void pinCode()
    {
        QFETCH(int, port);
        QFETCH(int, bit);
        QFETCH(QString, code);
        QCOMPARE(tp::pinCode(port, bit), code);
    }

    // Ties the three functions to one order: channelIndex() must undo channelCode() for upper and
    // lower case, and the caption is the code with a dash after the letter, as in "C-05" for C05.
    void channelTable()
    {
        // Eight channels on A, two on B and six on C, so index 8 is B00 and index 10 is C00. The
        // position in this list is the channel number used by the scan and by decodeAdc().
        const QStringList codes = {"A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07",
                                   "B00", "B01", "C00", "C01", "C02", "C03", "C04", "C05"};
        for (int i = 0; i < tp::kChannelCount; ++i) {
            QCOMPARE(tp::channelCode(i), codes[i]);
            QCOMPARE(tp::channelCaption(i), codes[i].left(1) + "-" + codes[i].mid(1));
            QCOMPARE(tp::channelIndex(codes[i].toLatin1()), i);
            QCOMPARE(tp::channelIndex(codes[i].toLower().toLatin1()), i);
        }
        QCOMPARE(tp::channelCode(16), QString());
        QCOMPARE(tp::channelCode(-1), QString());
    }

    void unknownChannelCodes_data()
    {
        QTest::addColumn<QByteArray>("code");
        // A08, B02, C06 and D00 are well formed but not in the table. The others have a blank, a
        // wrong length or a letter where a digit belongs; "AO0" holds the letter O.
        for (const char *c : {"A08", "B02", "C06", "D00", "a1 ", " A0", "A0", "A000", "b0a", "AO0"})
            QTest::newRow(c) << QByteArray(c);
    }
    void unknownChannelCodes()
    {
        QFETCH(QByteArray, code);
        QCOMPARE(tp::channelIndex(code), -1);
    }

    // The command carries the position in the list, not the number shown there: the item "16" is
    // at position 4 and is sent as ADC_SET_MW_4. Outside 0 to 7 the command is empty.
    void averagingCommands()
    {
        QCOMPARE(tp::averagingCommand(0), QString("ADC_SET_MW_0"));
        QCOMPARE(tp::averagingCommand(4), QString("ADC_SET_MW_4")); // "16"
        QCOMPARE(QString(tp::averagingItems()[4]), QString("16"));
        QCOMPARE(tp::averagingCommand(7), QString("ADC_SET_MW_7"));
        QCOMPARE(tp::averagingCommand(-1), QString());
        QCOMPARE(tp::averagingCommand(8), QString());
    }

    void intervals()
    {
        const int expected[] = {50, 100, 200, 250, 500, 1000};
        for (int p = 0; p < 6; ++p)
            QCOMPARE(tp::kIntervals.ms(p), std::optional<int>(expected[p]));
        // A position outside the list gives no value at all instead of some default interval.
        QCOMPARE(tp::kIntervals.ms(-1), std::nullopt);
        QCOMPARE(tp::kIntervals.ms(6), std::nullopt);
        QCOMPARE(QString(tp::kIntervals[tp::kDefaultIntervalPosition].text), QString("100ms"));
    }

    // Successive scan steps from adcIndex 0, as after switching the scan on.
    void scanOrder_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("steps");
        // The search begins behind the current index, so from 0 it finds 3, then 15, and only then
        // wraps round to 0.
        QTest::newRow("A-00, A-03, C-05: channel 0 last in the first pass")
            << QList<int>{0, 3, 15} << QList<int>{3, 15, 0, 3, 15, 0, 3};
        // With a single channel the search goes all the way round and returns to where it began,
        // so the start index itself must be examined too, as the last candidate.
        QTest::newRow("only A-00 every step") << QList<int>{0} << QList<int>{0, 0, 0};
        QTest::newRow("only C-05 every step") << QList<int>{15} << QList<int>{15, 15, 15};
        QTest::newRow("none: stays 0") << QList<int>{} << QList<int>{0, 0, 0};
        QTest::newRow("neighbours wrap") << QList<int>{14, 15, 1} << QList<int>{1, 14, 15, 1};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}
                             << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1};
    }
    void scanOrder()
    {
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, steps);
        std::array<bool, tp::kChannelCount> set{};
        for (int i : checked)
            set[size_t(i)] = true;
        // Each result is fed back as the start of the next step. The sequence therefore depends on
        // every earlier step, not only on the set of channels.
        int index = 0;
        for (int expected : steps) {
            index = tp::searchNext(index, set);
            QCOMPARE(index, expected);
        }
    }

    // With nothing checked the search must end after one round and return its start, whatever
    // index that is.
    void scanWithNoChannelKeepsAnyIndex()
    {
        for (int start = 0; start < tp::kChannelCount; ++start)
            QCOMPARE(tp::searchNext(start, channels({})), start);
    }

    // Only the prefix decides the kind, and capitals are required. Length is left to gpioLevel()
    // and decodeAdc(), so a line can be of kind Gpio and still yield no level.
    void answerKind_data()
    {
        QTest::addColumn<QByteArray>("line");
        // The kind is passed as int, so the enum needs no metatype declaration for the table.
        QTest::addColumn<int>("kind");
        QTest::newRow("gpio") << QByteArray("GPIO_RD_A00=1") << int(tp::Answer::Gpio);
        QTest::newRow("gpio wrong length still gpio") << QByteArray("GPIO_RD_A00=12") << int(tp::Answer::Gpio);
        QTest::newRow("adc") << adcLine("A00", "1234") << int(tp::Answer::Adc);
        QTest::newRow("gpio lower case") << QByteArray("gpio_rd_A00=1") << int(tp::Answer::None);
        QTest::newRow("blank before gpio") << QByteArray(" GPIO_RD_A00=") << int(tp::Answer::None);
        QTest::newRow("adc lower case") << QByteArray("adc_rd_A00:1234") << int(tp::Answer::None);
        QTest::newRow("prefix alone gpio") << QByteArray("GPIO_RD_") << int(tp::Answer::Gpio);
        // Without the final underscore the prefix is incomplete, and the line counts as neither
        // answer.
        QTest::newRow("prefix cut short") << QByteArray("GPIO_RD") << int(tp::Answer::None);
        QTest::newRow("other") << QByteArray("OK") << int(tp::Answer::None);
    }
    void answerKind()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, kind);
        QCOMPARE(int(tp::answerKind(line)), kind);
    }

    void gpioLevel_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("level"); // empty: ignored
        QTest::newRow("13 characters") << QByteArray("GPIO_RD_A00=1") << "1";
        // Eight characters of prefix and four that are skipped put the level at the 13th place,
        // whatever the four are.
        QTest::newRow("9 to 12 not examined") << QByteArray("GPIO_RD_~~~~0") << "0";
        QTest::newRow("any level character") << QByteArray("GPIO_RD_I15 H") << "H";
        QTest::newRow("12 characters") << QByteArray("GPIO_RD_A00=") << "";
        QTest::newRow("14 characters") << QByteArray("GPIO_RD_A00=10") << "";
    }
    void gpioLevel()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, level);
        const auto got = tp::gpioLevel(line);
        // An empty expected text stands for "no level". In the other branch a missing result
        // becomes '?', so it shows up as a plain mismatch in the report.
        if (level.isEmpty())
            QVERIFY(!got);
        else
            QCOMPARE(QString(QLatin1Char(got.value_or('?'))), level);
    }

    // A line must have exactly 15 characters: the code is at 8 to 10 in either case, the 11th is
    // skipped, and the value fills the last four.
    void decodeAdc_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("channel"); // -1: ignored
        QTest::addColumn<int>("value");
        QTest::newRow("A00 plain") << adcLine("A00", "1234") << 0 << 1234;
        QTest::newRow("a07 full") << adcLine("a07", "4095") << 7 << 4095;
        QTest::newRow("c05 lower case = index 15") << adcLine("c05", "0100") << 15 << 100;
        QTest::newRow("C05") << adcLine("C05", "0100") << 15 << 100;
        QTest::newRow("b01") << adcLine("b01", "   7") << 9 << 7;
        QTest::newRow("leading zeros") << adcLine("B00", "0042") << 8 << 42;
        QTest::newRow("negative") << adcLine("A01", "-123") << 1 << -123;
        QTest::newRow("plus sign") << adcLine("A02", " +12") << 2 << 12;
        // The value is passed on as read, with no limit applied to it.
        QTest::newRow("above the range") << adcLine("A03", "9999") << 3 << 9999;
        // Hexadecimal is accepted after $, 0x or x with digits in either case: $FFF is 4095, 0x1f
        // is 31 and xAb is 10 * 16 + 11 = 171.
        QTest::newRow("hex $") << adcLine("A04", "$FFF") << 4 << 4095;
        QTest::newRow("hex 0x") << adcLine("A05", "0x1f") << 5 << 31;
        QTest::newRow("hex x") << adcLine("A06", " xAb") << 6 << 171;
        QTest::newRow("character 11 not examined") << QByteArray("ADC_RD_C00#0001") << 10 << 1;
        QTest::newRow("14 characters") << QByteArray("ADC_RD_A00:123") << -1 << 0;
        QTest::newRow("16 characters") << QByteArray("ADC_RD_A00:12345") << -1 << 0;
        QTest::newRow("code D00") << adcLine("D00", "1000") << -1 << 0;
        QTest::newRow("code A08") << adcLine("A08", "1000") << -1 << 0;
        QTest::newRow("code C06") << adcLine("C06", "1000") << -1 << 0;
    }
    void decodeAdc()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, channel);
        QFETCH(int, value);
        const auto got = tp::decodeAdc(line);
        if (channel < 0) {
            QVERIFY(!got);
            // A row that expects no result has no value to compare, and got must not be
            // dereferenced.
            return;
        }
        QVERIFY(got);
        QCOMPARE(got->channel, channel);
        QCOMPARE(got->value, value);
    }

    // A value text that is not a number fails with the conversion message,
    // also when the code names no channel.
    void badValue_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        const QString msg = QString::fromUtf8("'%1' ist kein gültiger Integerwert");
        QTest::newRow("blank between digits") << adcLine("A00", "12 4") << msg.arg("12 4");
        // Leading blanks are accepted, as "   7" in decodeAdc_data() shows, but a blank after the
        // digits makes the text invalid.
        QTest::newRow("trailing blank") << adcLine("A00", "123 ") << msg.arg("123 ");
        QTest::newRow("letter") << adcLine("B01", "12a4") << msg.arg("12a4");
        QTest::newRow("blanks only") << adcLine("C05", "    ") << msg.arg("    ");
        QTest::newRow("sign only") << adcLine("A00", "   -") << msg.arg("   -");
        // An unknown code with a proper number is silently ignored, as with D00 above. With a bad
        // number the conversion error comes first.
        QTest::newRow("unknown code too") << adcLine("Z99", "abcd") << msg.arg("abcd");
    }
    void badValue()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        try {
            tp::decodeAdc(line);
            // Reached only if decodeAdc() returns normally. QFAIL records the failure and leaves
            // the test, so a missing exception cannot pass unnoticed.
            QFAIL("no failure");
        } catch (const KError &e) {
            QCOMPARE(e.message(), message);
        }
    }
};

QTEST_MAIN(Protocol)
#include "test_protocol.moc"
