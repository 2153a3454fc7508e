// The firmware on the emulated STM32F405 (tools/qemu-board, its serial line
// through QEMU's USART model) answers every step of the command scripts
// byte for byte as kestrel-board does. ADC reads are compared with their
// digits masked (the two boards' clocks are not the same), and each must
// be a value of 0 .. 4095.
#include <QtTest>

#include <QRegularExpression>

#include "AnswerScripts.h"
#include "BoardLine.h"

namespace {
using Steps = QList<QByteArray>;

QString chipBoard() { return qEnvironmentVariable("KESTREL_CHIP_BOARD"); }

// The answer with each ADC read's digits as "####"; false in *inRange when
// a read is out of 0 .. 4095.
QByteArray masked(const QByteArray &answer, bool *inRange)
{
    static const QRegularExpression read(QStringLiteral("ADC_RD_([A-C][0-9][0-9])=([0-9]{4})\r\n"));
    QString text = QString::fromLatin1(answer);
    for (auto it = read.globalMatch(text); it.hasNext();)
        if (it.next().captured(2).toInt() > 4095)
            *inRange = false;
    text.replace(read, QStringLiteral("ADC_RD_\\1=####\r\n"));
    return text.toLatin1();
}

QString shown(const QByteArray &bytes) { return QString::fromLatin1(bytes.left(400).toPercentEncoding(" =:,'\"()")); }
} // namespace

class ChipAnswersTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QProcess check;
        check.start(chipBoard(), {QStringLiteral("--check")});
        if (!check.waitForFinished(10000))
            QFAIL(qPrintable(chipBoard() + QStringLiteral(" --check does not answer")));
        if (check.exitCode() == 77)
            QSKIP(qPrintable(QStringLiteral("no emulated chip: ") + QString::fromLocal8Bit(check.readAll()).trimmed()));
        QCOMPARE(check.exitCode(), 0);
    }

    void chipAnswersAsTheSimulator_data()
    {
        QTest::addColumn<Steps>("steps");
        for (const AnswerScript &script : AnswerScripts::all())
            QTest::newRow(script.name) << script.steps;
    }
    void chipAnswersAsTheSimulator()
    {
        QFETCH(Steps, steps);
        compareAnswers(steps);
    }

    // All scripts one after the other on one chip (and one simulator): the
    // chip's memory after a long day of uploads, lists and runs.
    void chipAnswersAsTheSimulatorAllDay()
    {
        Steps steps;
        for (const AnswerScript &script : AnswerScripts::all())
            steps << script.steps << "NEW\r" << "SPS_STOP\r";
        compareAnswers(steps);
    }

private:
    void compareAnswers(const Steps &steps)
    {
        BoardLine simulator(qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/tools/kestrel-board/kestrel-board"));
        BoardLine chip(chipBoard());
        QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
        QVERIFY2(chip.error().isEmpty(), qPrintable(chip.error()));
        for (int i = 0; i < steps.size(); ++i) {
            const QByteArray expected = simulator.step(steps[i]);
            const QByteArray answer = chip.step(steps[i]);
            QVERIFY2(simulator.error().isEmpty(), qPrintable(simulator.error()));
            QVERIFY2(chip.error().isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(i).arg(chip.error())));
            bool inRange = true;
            const QByteArray maskedAnswer = masked(answer, &inRange);
            QVERIFY2(inRange, qPrintable(shown(answer)));
            QVERIFY2(maskedAnswer == masked(expected, &inRange),
                     qPrintable(QStringLiteral("step %1 (%2):\nchip:      %3\nsimulator: %4")
                                    .arg(i)
                                    .arg(shown(steps[i].left(60)), shown(answer), shown(expected))));
        }
    }
};

QTEST_GUILESS_MAIN(ChipAnswersTest)
#include "test_chip_answers.moc"
