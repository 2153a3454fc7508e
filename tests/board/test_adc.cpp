// SPDX-License-Identifier: MIT
// ADC channels of the simulated board: the read answer, moving values and
// averaging.
#include <QtTest>

#include <algorithm>

#include "BoardDriver.h"

namespace {
// The last entry, C05, sits at index 15, the number the converter is given for that channel.
const char *const kChannels[] = {"A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07",
                                 "B00", "B01", "C00", "C01", "C02", "C03", "C04", "C05"};

// The value of a read answer; -1 when the line is not one.
int valueOf(const QByteArray &answer, const QByteArray &channel)
{
    // The name part takes 11 characters (7 for ADC_RD_, 3 for the channel, 1 for the equals sign)
    // and the value 4, which makes 15. ADC_RD_C05=0007 gives 7: toInt reads in base 10, so leading
    // zeros do not make it octal.
    if (answer.size() != 15 || !answer.startsWith("ADC_RD_" + channel + '='))
        return -1;
    bool ok = false;
    const int v = answer.mid(11).toInt(&ok);
    return ok ? v : -1;
}
} // namespace

// Asks for values with ADC_RD_ at times set by hand and checks the text and the numbers that come
// back. Each test builds its own BoardDriver, so enabled channels and the averaging setting do not
// carry over, and a channel has to be enabled with ADC_IN_ before it is read. valueOf gives -1 for
// a refused read, which lets the trace and spread tests work on plain integers.
class AdcTest : public QObject {
    Q_OBJECT
private slots:
    void readAnswersFifteenCharacters_data()
    {
        QTest::addColumn<QByteArray>("channel");
        for (const char *c : kChannels)
            QTest::newRow(c) << QByteArray(c);
    }
    void readAnswersFifteenCharacters()
    {
        QFETCH(QByteArray, channel);
        BoardDriver d;
        QCOMPARE(d.ask("ADC_IN_" + channel), QList<QByteArray>{"OK"});
        for (qint64 t = 0; t < 20000; t += 1234) {
            d.time.set(t);
            const QList<QByteArray> answer = d.ask("ADC_RD_" + channel);
            QCOMPARE(answer.size(), 1);
            // Columns 12 to 15: four digits, leading zeros.
            const QByteArray digits = answer[0].mid(11);
            QCOMPARE(digits.size(), 4);
            // Checked apart from valueOf, because toInt would also accept a sign in place of a
            // digit.
            QVERIFY2(std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }),
                     answer[0].constData());
            const int v = valueOf(answer[0], channel);
            QVERIFY2(v >= 0 && v <= 4095, answer[0].constData());
        }
    }

    // Each channel moves, and no two channels move alike.
    void valuesMoveEachTheirOwnWay()
    {
        BoardDriver d;
        QMap<QList<int>, QByteArray> traces;
        // The clock goes back to 0 for each channel, so the 33 samples of a trace are taken at the
        // same moments as those of the others and can be compared one by one.
        for (const char *c : kChannels) {
            const QByteArray channel(c);
            d.ask("ADC_IN_" + channel);
            QList<int> trace;
            for (qint64 t = 0; t < 12000; t += 373) {
                d.time.set(t);
                trace << valueOf(d.ask("ADC_RD_" + channel).value(0), channel);
            }
            // A channel whose reads fail gives nothing but -1, a single distinct value, and is
            // caught here too.
            QVERIFY2(QSet<int>(trace.begin(), trace.end()).size() > 5, c);
            QVERIFY2(!traces.contains(trace), QByteArray(c + QByteArray(" moves like ") + traces.value(trace)).constData());
            traces.insert(trace, channel);
        }
    }

    void readOfChannelNotEnabledIsRefused()
    {
        BoardDriver d;
        d.ask("ADC_IN_A01");
        QCOMPARE(d.ask("ADC_RD_A07"), QList<QByteArray>{"ERROR: ADC channel A07 not enabled (ADC_IN_A07)"});
    }

    void badChannelIsRefused_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("A08") << QByteArray("ADC_IN_A08");
        QTest::newRow("B02") << QByteArray("ADC_RD_B02");
        QTest::newRow("C06") << QByteArray("ADC_RD_C06");
        QTest::newRow("D00") << QByteArray("ADC_IN_D00");
        QTest::newRow("none") << QByteArray("ADC_RD_");
    }
    void badChannelIsRefused()
    {
        QFETCH(QByteArray, command);
        BoardDriver d;
        const QList<QByteArray> answer = d.ask(command);
        QCOMPARE(answer.size(), 1);
        QVERIFY2(answer[0].startsWith("ERROR: no ADC channel"), answer[0].constData());
    }

    // Averaging 128 samples calms the noise channel down.
    void averagingSmoothsNoise()
    {
        // Gives the distance between the highest and lowest of 200 reads taken 7 ms apart. It
        // restarts the clock at 0, so both calls sample the same moments and the averaging setting
        // is what differs.
        auto spread = [](BoardDriver &d) {
            int low = 4096, high = -1;
            for (qint64 t = 0; t < 200; ++t) {
                d.time.set(t * 7);
                const int v = valueOf(d.ask("ADC_RD_A02").value(0), "A02");
                low = qMin(low, v);
                high = qMax(high, v);
            }
            return high - low;
        };
        BoardDriver d;
        d.ask("ADC_IN_A02");
        QCOMPARE(d.ask("ADC_SET_MW_0"), QList<QByteArray>{"OK"});
        const int raw = spread(d);
        QCOMPARE(d.ask("ADC_SET_MW_7"), QList<QByteArray>{"OK"});
        const int averaged = spread(d);
        QVERIFY2(raw > 600, QByteArray::number(raw).constData());
        // With a raw spread of 800 the averaged one may be 199 at most.
        QVERIFY2(averaged * 4 < raw, QByteArray::number(averaged).constData());
    }

    // A slow signal reads the same with or without averaging (give or take).
    void averagingKeepsSlowSignal()
    {
        BoardDriver d;
        d.ask("ADC_IN_A06");
        d.time.set(3000);
        const int raw = valueOf(d.ask("ADC_RD_A06").value(0), "A06");
        d.ask("ADC_SET_MW_7");
        const int averaged = valueOf(d.ask("ADC_RD_A06").value(0), "A06");
        QVERIFY2(qAbs(raw - averaged) <= 8, QByteArray::number(raw - averaged).constData());
    }

    void badAveragingIsRefused_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::newRow("8") << QByteArray("ADC_SET_MW_8");
        // Must not be taken as 1 with a digit left over.
        QTest::newRow("two digits") << QByteArray("ADC_SET_MW_12");
        QTest::newRow("letter") << QByteArray("ADC_SET_MW_X");
        QTest::newRow("none") << QByteArray("ADC_SET_MW_");
    }
    void badAveragingIsRefused()
    {
        QFETCH(QByteArray, command);
        BoardDriver d;
        const QList<QByteArray> answer = d.ask(command);
        QCOMPARE(answer.size(), 1);
        QVERIFY2(answer[0].startsWith("ERROR: ADC_SET_MW_"), answer[0].constData());
        // A fresh board starts at 0, so this shows that the refused command changed nothing.
        QCOMPARE(d.board.adc().averaging(), 0);
    }
};

QTEST_GUILESS_MAIN(AdcTest)
#include "test_adc.moc"
