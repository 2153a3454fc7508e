// SPDX-License-Identifier: MIT
// The firmware on the emulated STM32F405 (tools/qemu-board, its serial line
// through QEMU's USART model) answers every step of the command scripts
// byte for byte as kestrel-board does. ADC reads are compared with their
// digits masked (the two boards' clocks are not the same), and each must
// be a value of 0 .. 4095.
#include <QtTest>

#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>

#include "AnswerScripts.h"
#include "BoardLine.h"
#include "ChipDebugger.h"
#include "base/AppInfo.h"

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

// Whether the process runs (a zombie has ended: it waits to be reaped).
bool running(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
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

    // The chip's clock (TIM2, counting the emulator's timer clock) keeps
    // time: the ramp on A01 (0 .. 4095 in 5 s) moves between two reads as
    // far as the time between them. Each read happens between its sending
    // and its answer, so the board's time between the reads lies between
    // the second sending less the first answer and the second answer less
    // the first sending, however loaded the machine.
    void chipClockKeepsTime()
    {
        BoardLine chip(chipBoard());
        QVERIFY2(chip.error().isEmpty(), qPrintable(chip.error()));
        QCOMPARE(chip.step("ADC_IN_A01\r"), QByteArray("OK\r\n"));
        QElapsedTimer wall;
        wall.start();
        auto read = [&chip, &wall](qint64 *sent, qint64 *answered) {
            *sent = wall.elapsed();
            const QByteArray answer = chip.step("ADC_RD_A01\r");
            *answered = wall.elapsed();
            return answer.mid(11, 4).toInt();
        };
        for (int attempt = 0; attempt < 10; ++attempt) {
            qint64 sent1, answered1, sent2, answered2;
            const int first = read(&sent1, &answered1);
            QTest::qWait(1000);
            const int second = read(&sent2, &answered2);
            if (answered2 - sent1 > 4500)
                continue; // the ramp may have gone round: too loaded to tell, again
            constexpr double kMsPerCount = 5000.0 / 4095.0;
            const double boardMs = ((second - first + 4096) % 4096) * kMsPerCount;
            const double shortest = double(sent2 - answered1) * 0.99 - 3, longest = double(answered2 - sent1) * 1.01 + 3;
            QVERIFY2(boardMs >= shortest && boardMs <= longest,
                     qPrintable(QStringLiteral("the board counted %1 ms where %2 .. %3 ms passed")
                                    .arg(boardMs)
                                    .arg(shortest)
                                    .arg(longest)));
            return;
        }
        QFAIL("no two reads less than 4.5 s apart: the machine is too loaded to compare clocks");
    }

    // What the board sends while no program has the line open waits for
    // the next one, on the chip as on the simulator (the launcher holds the
    // line; QEMU would drop the bytes otherwise).
    void answersWaitWhileTheLineIsClosed_data()
    {
        QTest::addColumn<QString>("board");
        QTest::newRow("simulator") << qEnvironmentVariable("KESTREL_BUILD_DIR") +
                                          QStringLiteral("/tools/kestrel-board/kestrel-board");
        QTest::newRow("chip") << chipBoard();
    }
    void answersWaitWhileTheLineIsClosed()
    {
        QFETCH(QString, board);
        BoardLine line(board);
        QVERIFY2(line.error().isEmpty(), qPrintable(line.error()));
        // A program that counts a while before it prints.
        QCOMPARE(line.step(AnswerScripts::upload({"10 FOR I=1 TO 100000", "20 NEXT", "30 PRINT 77"})),
                 QByteArray("OK\r\nOK\r\nOK\r\n"));
        line.send("RUN\r");
        line.close();
        QTest::qWait(1500);
        line.open();
        QCOMPARE(line.receiveThrough("[Standby-Mode]"), QByteArray("[Run-Mode]\r\n77\r\n[Standby-Mode]\r\n"));
    }

    // QEMU ends with the launcher, also when the launcher is killed.
    void emulatorEndsWithTheLauncher_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("terminated") << int(SIGTERM);
        QTest::newRow("killed") << int(SIGKILL);
    }
    void emulatorEndsWithTheLauncher()
    {
        QFETCH(int, signal);
        QProcess launcher;
        launcher.start(chipBoard(), QStringList{});
        QVERIFY(launcher.waitForStarted(10000));
        QElapsedTimer waited;
        waited.start();
        while (!launcher.canReadLine() && waited.elapsed() < BoardLine::kTimeoutMs)
            launcher.waitForReadyRead(1000);
        QVERIFY(launcher.canReadLine());
        const QString pid = QString::number(launcher.processId());
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
        QVERIFY(children.open(QIODevice::ReadOnly));
        const QString qemu = QString::fromLatin1(children.readAll()).trimmed();
        QVERIFY2(!qemu.isEmpty() && !qemu.contains(' '), qPrintable(qemu));
        QVERIFY(running(qemu));
        ::kill(pid_t(launcher.processId()), signal);
        QVERIFY(launcher.waitForFinished(10000));
        QTRY_VERIFY_WITH_TIMEOUT(!running(qemu), 10000);
    }

    // A restart after a fault is reported once, as the first line after it;
    // a later reset (the reset button) reports nothing: the restart's reason
    // is kept in memory that a reset leaves as it was, and is forgotten once
    // told.
    void aRestartIsReportedOnce()
    {
        const QString image = qEnvironmentVariable("KESTREL_CHIP_IMAGE");
        const quint32 restart = symbolAddress(image, "_ZN7Restart3nowENS_6ReasonE");
        QVERIFY2(restart != 0, qPrintable(QStringLiteral("no Restart::now in ") + image));
        QTemporaryDir dir;
        const QString socket = dir.filePath(QStringLiteral("gdb"));
        BoardLine chip(chipBoard(), {QStringLiteral("--image"), image, QStringLiteral("--gdb"), socket});
        QVERIFY2(chip.error().isEmpty(), qPrintable(chip.error()));
        QCOMPARE(chip.step("PRINT 1\r"), QByteArray("1\r\n"));

        {
            ChipDebugger debugger(socket); // the chip stops
            debugger.callOnResume(restart, 2); // Restart::now(Reason::Fault), as a fault handler calls it
            debugger.resume();
            QVERIFY2(debugger.error().isEmpty(), qPrintable(debugger.error()));
        }
        chip.send("\r"); // a sleeping chip goes on at the next interrupt
        const QByteArray report = "ERROR: the board restarted after a fault";
        QCOMPARE(chip.receiveThrough(report), report + "\r\n");
        QCOMPARE(chip.step("PRINT 2\r"), QByteArray("2\r\n"));

        for (int reset = 0; reset < 2; ++reset) {
            chip.send(QByteArray());
            {
                ChipDebugger debugger(socket);
                debugger.reset();
                debugger.resume();
                QVERIFY2(debugger.error().isEmpty(), qPrintable(debugger.error()));
            }
            QTest::qWait(3000); // the firmware starts
            const QByteArray answer = chip.step("PRINT 3\r");
            QVERIFY2(chip.error().isEmpty(), qPrintable(chip.error()));
            QVERIFY2(!answer.contains("restarted") && answer.endsWith("3\r\n"), qPrintable(shown(answer)));
        }
    }

    // The image for a real board, on the emulator: the pins the board needs
    // for itself are refused, and a conversion that never ends (QEMU's
    // converter never reports one) is an error answer, not a hang. The
    // levels of pins are not checked: the emulator has no GPIO.
    void eachImageNamesItself_data()
    {
        QTest::addColumn<bool>("registers");
        QTest::addColumn<QByteArray>("identity");
        QTest::newRow("chip image") << false << QByteArray("Kestrel board firmware, chip image (kestrel-board-f405)");
        QTest::newRow("register image") << true << QByteArray("Kestrel board firmware, register image (kestrel-board-f405-io)");
    }
    void eachImageNamesItself()
    {
        QFETCH(bool, registers);
        QFETCH(QByteArray, identity);
        QStringList arguments;
        if (registers)
            arguments << QStringLiteral("--image") << qEnvironmentVariable("KESTREL_CHIP_IO_IMAGE");
        BoardLine chip(chipBoard(), arguments);
        QVERIFY2(chip.error().isEmpty(), qPrintable(chip.error()));
        QCOMPARE(chip.step("VERSION\r"), "VERSION: " + identity + " " + AppInfo::version().toLatin1() + "\r\n");
    }

    void registerImageRefusesTheBoardsOwnPins()
    {
        BoardLine chip(chipBoard(), {QStringLiteral("--image"), qEnvironmentVariable("KESTREL_CHIP_IO_IMAGE")});
        QVERIFY2(chip.error().isEmpty(), qPrintable(chip.error()));
        QVERIFY(chip.step("HELP\r").startsWith("Kestrel board firmware (STM32F4), commands:\r\n"));
        const QList<std::pair<QByteArray, QByteArray>> exchanges = {
            {"GPIO_OUT_A09", "ERROR: pin A09 is reserved for the console (USART1)"},
            {"GPIO_IN_PU_A10", "ERROR: pin A10 is reserved for the console (USART1)"},
            {"GPIO_RD_A13", "ERROR: pin A13 is reserved for the debugger (SWD)"},
            {"GPIO_HI_A14", "ERROR: pin A14 is reserved for the debugger (SWD)"},
            {"GPIO_IN_PD_H00", "ERROR: pin H00 is reserved for the oscillator (HSE)"},
            {"GPIO_LO_H01", "ERROR: pin H01 is reserved for the oscillator (HSE)"},
            {"GPIO_OUT_A08", "OK"},
            {"GPIO_HI_A08", "OK"},
            {"ADC_IN_A00", "OK"},
            {"ADC_RD_A00", "ERROR: ADC channel A00 did not convert in time"},
            {"ADC_SET_MW_7", "OK"},
            {"ADC_RD_C05", "ERROR: ADC channel C05 not enabled (ADC_IN_C05)"},
            {"ADC_IN_C05", "OK"},
            {"ADC_RD_C05", "ERROR: ADC channel C05 did not convert in time"},
            {"PRINT 6*7", "42"},
        };
        for (const auto &[command, answer] : exchanges)
            QCOMPARE(chip.step(command + '\r'), answer + "\r\n");
        const QByteArray read = chip.step("GPIO_RD_A08\r");
        QVERIFY2(read == "GPIO_RD_A08=0\r\n" || read == "GPIO_RD_A08=1\r\n", read.constData());
        QCOMPARE(chip.step(AnswerScripts::upload({"VAR_INPUT", "a AT PB0", "END_VAR", "VAR_OUTPUT", "q AT PA9",
                                                   "END_VAR", "AWL_START", "U a", "= q", "END_AWL"})),
                 QByteArray("AWL ERROR: pin PA9 is reserved for the console (USART1)\r\nSPS_OFFLINE\r\n"));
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
