// SPDX-License-Identifier: MIT
// The board's core built against the Qt subset (subset-board, as the chip's
// build compiles it) answers every step of every script exactly as the core
// built against Qt: the table of command scripts, then scripts made of
// random commands, random bytes and random BASIC lines.
#include <QtTest>

#include <QProcess>
#include <QRandomGenerator>

#include "AnswerScripts.h"
#include "StepRules.h"
#include "board/BoardClock.h"
#include "board/Firmware.h"

namespace {
using Steps = QList<QByteArray>;

// Each step's answer from the core built against Qt.
Steps answersFromQt(const Steps &steps)
{
    ManualClock clock;
    Firmware firmware(clock.clock());
    Steps answers;
    for (const QByteArray &step : steps) {
        clock.advance(StepRules::kStepMs);
        QByteArray answer = firmware.receive(step);
        for (int slice = 0; slice < StepRules::kMaxSlices && firmware.busy(); ++slice)
            answer += firmware.service();
        answers << answer;
    }
    return answers;
}

QByteArray record(const QByteArray &bytes)
{
    const quint32 n = quint32(bytes.size());
    QByteArray out;
    out += char(n >> 24);
    out += char(n >> 16);
    out += char(n >> 8);
    out += char(n);
    return out + bytes;
}

// Each step's answer from subset-board; empty with a failure on trouble.
Steps answersFromSubset(const Steps &steps)
{
    QProcess board;
    board.start(qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/tests/subset-board"), QStringList{});
    if (!board.waitForStarted(10000)) {
        QTest::qFail("subset-board does not start", __FILE__, __LINE__);
        return {};
    }
    QByteArray input;
    for (const QByteArray &step : steps)
        input += record(step);
    board.write(input);
    board.closeWriteChannel();
    if (!board.waitForFinished(60000) || board.exitStatus() != QProcess::NormalExit || board.exitCode() != 0) {
        QTest::qFail(qPrintable("subset-board failed: " + board.readAllStandardError()), __FILE__, __LINE__);
        return {};
    }
    const QByteArray output = board.readAllStandardOutput();
    Steps answers;
    for (qsizetype at = 0; at + 4 <= output.size();) {
        const auto byte = [&output, at](int i) { return quint32(quint8(output[at + i])); };
        const qsizetype n = qsizetype((byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3));
        answers << output.mid(at + 4, n);
        at += 4 + n;
    }
    return answers;
}

// A random script: commands with good and bad arguments, BASIC lines,
// pieces of AWL, text and bytes of any value, cut into steps anywhere.
Steps randomScript(quint32 seed)
{
    QRandomGenerator random(seed);
    auto pick = [&random](const QList<QByteArray> &from) { return from[random.bounded(int(from.size()))]; };
    const QList<QByteArray> words{
        "GPIO_OUT_", "GPIO_IN_WO_", "GPIO_IN_PU_", "GPIO_IN_PD_", "GPIO_HI_", "GPIO_LO_", "GPIO_RD_", "ADC_IN_",
        "ADC_RD_", "ADC_SET_MW_", "VAR_INPUT", "VAR_OUTPUT", "VAR", "END_VAR", "AWL_START", "END_AWL", "SPS_STOP",
        "SPS_START", "RUN", "LIST", "NEW", "EXIT", "LOAD", "LOAD \"x\"", "END", "TERMINAL ", "CMD ", "PRINT ", "LET ",
        "HELP", "ECHO_ON", "ECHO_OFF", "FOR ", "NEXT", "GOSUB ", "RETURN", "IF ", " THEN ", "REM", "U ", "UN ", "O ",
        "X ", "= ", "S ", "R ", "NOT", " AT ", "//", "mod"};
    const QList<QByteArray> arguments{"A00", "B01", "C05", "D12", "I15", "J00", "A16", "A1", "0", "3", "7", "8",
                                      "PA0", "PB1", "PD12", "PA-0", "PA+1", "PI15", "pj0", "x", "I", "1", "-5",
                                      "(", ")", "+", "*", "/", "<>", "<=", "\"s\"", ";", ",", "9223372036854775807"};
    const QList<QByteArray> whitespace{" ", "  ", "\t", "\r", "\n", "\r\n", "\n\r", "\v", "\f", "\0"};
    QByteArray text;
    const int parts = 20 + random.bounded(60);
    for (int i = 0; i < parts; ++i) {
        switch (random.bounded(8)) {
        case 0:
            text += QByteArray::number(random.bounded(1, 70000)) + ' ';
            break;
        case 1:
            for (int n = random.bounded(1, 6); n > 0; --n)
                text += char(random.bounded(256));
            break;
        case 2:
        case 3:
            text += pick(whitespace);
            break;
        default:
            text += pick(words) + pick(arguments);
            break;
        }
        if (random.bounded(3) == 0)
            text += '\r';
    }
    // Whatever program the script left is not run to its end: NEW, then EXIT
    // in case one still runs.
    text += "\rEND\rEND_AWL\rSPS_STOP\rECHO_OFF\rEXIT\r";
    Steps steps;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype n = 1 + random.bounded(40);
        steps << text.mid(at, n);
        at += n;
    }
    return steps;
}

// Each step's answer from the core built against the subset is the one it
// gives built against Qt; a difference names the step and both answers.
void answersAreTheSame(const Steps &steps)
{
    const Steps expected = answersFromQt(steps);
    const Steps answers = answersFromSubset(steps);
    QCOMPARE(answers.size(), steps.size());
    const auto shown = [](const QByteArray &bytes, int most) {
        return QString::fromLatin1(bytes.left(most).toPercentEncoding());
    };
    for (int i = 0; i < steps.size(); ++i)
        QVERIFY2(answers[i] == expected[i], qPrintable(QStringLiteral("step %1: %2\nsubset: %3\nQt:     %4")
                                                         .arg(i)
                                                         .arg(shown(steps[i], 80), shown(answers[i], 300),
                                                              shown(expected[i], 300))));
}

} // namespace

class SubsetCoreTest : public QObject {
    Q_OBJECT
private slots:
    void scriptsGetTheSameAnswers_data()
    {
        QTest::addColumn<Steps>("steps");
        for (const AnswerScript &script : AnswerScripts::all())
            QTest::newRow(script.name) << script.steps;
    }
    void scriptsGetTheSameAnswers()
    {
        QFETCH(Steps, steps);
        answersAreTheSame(steps);
    }

    void randomScriptsGetTheSameAnswers_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 60; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
    }
    void randomScriptsGetTheSameAnswers()
    {
        QFETCH(quint32, seed);
        answersAreTheSame(randomScript(seed));
    }
};

QTEST_GUILESS_MAIN(SubsetCoreTest)
#include "test_subset_core.moc"
