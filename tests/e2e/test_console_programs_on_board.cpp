// SPDX-License-Identifier: MIT
// The console's own default programs on the simulated firmware, taken from
// the console's table: what the console uploads, the board accepts and runs.
#include <QtTest>

#include "BoardDriver.h"
#include "plc/TargetProfiles.h"

namespace {
using Lines = QList<QByteArray>;

// A target's default program, line by line as the console uploads it.
Lines consoleProgram(Target target)
{
    Lines lines = targetProfile(target).program.split('\n');
    lines.removeLast(); // after the last line break
    for (QByteArray &line : lines)
        line.chop(1); // the CR
    return lines;
}
// The default AWL program: the button on PA0 drives the LED on PD12.
const Lines kDemoProgram = consoleProgram(Target::Sps);

Lines oneToTen()
{
    Lines out;
    for (int i = 1; i <= 10; ++i)
        out << QByteArray::number(i);
    return out;
}
} // namespace

Q_DECLARE_METATYPE(Target)

class ConsoleProgramsOnBoardTest : public QObject {
    Q_OBJECT
private slots:
    // Every target's upload is answered, so the user sees it arrive.
    void everyTargetsUploadIsAnswered_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<Lines>("answer");
        QTest::newRow("STM32-SPS") << Target::Sps << Lines{"AWL OK: 2 instructions", "SPS_AKTIV"};
        QTest::newRow("XMC-Vesto") << Target::XmcBasic
                                   << Lines{"[Load-Mode]", "OK: 7 lines loaded", "[Run-Mode]"} + oneToTen() +
                                          Lines{"[Standby-Mode]"};
        QTest::newRow("STM32F429-BASIC") << Target::F429Basic << Lines(9, "OK");
    }
    void everyTargetsUploadIsAnswered()
    {
        QFETCH(Target, target);
        QFETCH(Lines, answer);
        BoardDriver d;
        QCOMPARE(d.upload(consoleProgram(target)), answer);
    }

    void uploadOfDemoProgramStartsIt()
    {
        BoardDriver d;
        QCOMPARE(d.upload(kDemoProgram), (Lines{"AWL OK: 2 instructions", "SPS_AKTIV"}));
        QVERIFY(d.board.plcRunning());
    }

    void stopReportsOffline()
    {
        BoardDriver d;
        QCOMPARE(d.ask("SPS_STOP"), Lines{"SPS_OFFLINE"});
        d.upload(kDemoProgram);
        QCOMPARE(d.ask("SPS_STOP"), Lines{"SPS_OFFLINE"});
        QVERIFY(!d.board.plcRunning());
        QCOMPARE(d.ask("SPS_START"), Lines{"SPS_AKTIV"});
    }

    // The running demo program lights the LED while the button is pressed;
    // a stopped one leaves it dark.
    void demoProgramFollowsButton()
    {
        BoardDriver d;
        d.upload(kDemoProgram);
        d.time.set(500);
        QCOMPARE(d.ask("GPIO_RD_D12"), Lines{"GPIO_RD_D12=0"});
        d.time.set(2500);
        QCOMPARE(d.ask("GPIO_RD_D12"), Lines{"GPIO_RD_D12=1"});
        d.ask("SPS_STOP");
        QCOMPARE(d.ask("GPIO_RD_D12"), Lines{"GPIO_RD_D12=0"});
        d.ask("SPS_START");
        QCOMPARE(d.ask("GPIO_RD_D12"), Lines{"GPIO_RD_D12=1"});
    }

    // A new upload replaces the running program.
    void uploadReplacesRunningProgram()
    {
        BoardDriver d;
        d.upload(kDemoProgram);
        d.ask("GPIO_IN_PU_B00");
        d.upload(twoInputProgram({"U a", "= q"}));
        d.time.set(500); // button released: the old program would give 0
        QCOMPARE(d.ask("GPIO_RD_D12"), Lines{"GPIO_RD_D12=1"});
    }

    // The STM32F429 program is stored by its upload and runs on "RUN".
    void f429DemoProgramPrintsOneToTen()
    {
        BoardDriver d;
        d.upload(consoleProgram(Target::F429Basic));
        QCOMPARE(d.ask("RUN"), Lines{"[Run-Mode]"} + oneToTen() + Lines{"[Standby-Mode]"});
    }
};

QTEST_GUILESS_MAIN(ConsoleProgramsOnBoardTest)
#include "test_console_programs_on_board.moc"
