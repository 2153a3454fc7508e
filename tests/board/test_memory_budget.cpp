// SPDX-License-Identifier: MIT
// What the board holds keeps to the chip's memory: a BASIC program and its
// variables, and an AWL upload, each up to its budget and not a byte more;
// past it the board answers with an error and goes on answering.
#include <QtTest>

#include "BoardDriver.h"
#include "board/MemoryBudget.h"

namespace {
using Lines = QList<QByteArray>;

// A statement of exactly the given length.
QByteArray statementOf(int length)
{
    const QByteArray head = "REM ";
    return head + QByteArray(length - head.size(), 'x');
}

// Numbered lines 1 .. n, each statement of the given length.
Lines programOf(int lines, int statementLength)
{
    Lines program;
    for (int i = 1; i <= lines; ++i)
        program << QByteArray::number(i) + ' ' + statementOf(statementLength);
    return program;
}

// An AWL upload of the given cost: its first and last lines, and comment
// lines in between that make up the rest.
Lines awlUploadOf(int bytes)
{
    Lines upload{"AWL_START"};
    int left = bytes - MemoryBudget::cost(9) - MemoryBudget::cost(7); // AWL_START, END_AWL
    while (left > 0) {
        const int length = qMin(left - MemoryBudget::kItemCost, 200);
        upload << "// " + QByteArray(qMax(length - 3, 0), 'c');
        left -= MemoryBudget::cost(int(upload.last().size()));
    }
    upload << "END_AWL";
    return upload;
}

const QByteArray kFull = "ERROR: BASIC memory full (16384 bytes)";
} // namespace

class MemoryBudgetTest : public QObject {
    Q_OBJECT
private slots:
    // 128 lines of 64 characters cost exactly the budget.
    void basicProgramFillsTheBudgetExactly()
    {
        BoardDriver d;
        const Lines program = programOf(128, MemoryBudget::kBasicBytes / 128 - MemoryBudget::kItemCost);
        QCOMPARE(d.upload(program), Lines(128, "OK"));
        QCOMPARE(d.board.basic().memoryUsed(), MemoryBudget::kBasicBytes);
        QCOMPARE(d.ask("LIST"), program);
        QCOMPARE(d.ask("RUN"), (Lines{"[Run-Mode]", "[Standby-Mode]"}));
    }

    void lineBeyondTheBudgetIsRefused_data()
    {
        QTest::addColumn<Lines>("program");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("one more line") << programOf(128, 64) << QByteArray("200 X");
        QTest::newRow("a line made longer") << programOf(128, 64) << QByteArray("5 " + statementOf(65));
        QTest::newRow("one long line too many") << programOf(4, 4032) << QByteArray("9 " + statementOf(1));
    }
    void lineBeyondTheBudgetIsRefused()
    {
        QFETCH(Lines, program);
        QFETCH(QByteArray, line);
        BoardDriver d;
        d.upload(program);
        QCOMPARE(d.board.basic().memoryUsed(), MemoryBudget::kBasicBytes);
        QCOMPARE(d.ask(line), Lines{kFull});
        QCOMPARE(d.ask("LIST"), program); // unchanged
        QCOMPARE(d.ask("PRINT 1+1"), Lines{"2"});
    }

    // Replacing or deleting a line gives its memory back; so does NEW.
    void memoryComesBack()
    {
        BoardDriver d;
        d.upload(programOf(128, 64));
        QCOMPARE(d.ask("5 " + statementOf(64)), Lines{"OK"}); // replaced by one as long
        QCOMPARE(d.ask("5"), Lines{"OK"});                   // deleted
        QCOMPARE(d.ask("200 " + statementOf(64)), Lines{"OK"});
        QCOMPARE(d.ask("201 X"), Lines{kFull});
        QCOMPARE(d.ask("6 " + statementOf(10)), Lines{"OK"}); // 54 bytes fewer
        QCOMPARE(d.ask("201 X"), Lines{kFull});
        QCOMPARE(d.ask("200"), Lines{"OK"});
        QCOMPARE(d.ask("201 " + statementOf(64 + 54)), Lines{"OK"});
        QCOMPARE(d.board.basic().memoryUsed(), MemoryBudget::kBasicBytes);
        QCOMPARE(d.ask("NEW"), Lines{"OK"});
        QCOMPARE(d.board.basic().memoryUsed(), 0);
        QCOMPARE(d.upload(programOf(128, 64)), Lines(128, "OK"));
    }

    // LOAD refuses the lines past the budget, one error each, and counts
    // only the lines it kept.
    void loadStopsAtTheBudget()
    {
        BoardDriver d;
        const Lines answer = d.upload(Lines{"LOAD"} + programOf(130, 64) + Lines{"END"});
        QCOMPARE(answer, (Lines{"[Load-Mode]", kFull, kFull, "OK: 128 lines loaded"}));
    }

    // Variables share the memory with the program: a new one that does not
    // fit ends the program with an error, a direct LET gets the error.
    void variablesShareTheMemory()
    {
        BoardDriver d;
        // Three lines of 4096 bytes and one that leaves room for one variable "A".
        const int oneVariable = MemoryBudget::cost(1);
        Lines program = programOf(3, 4096 - MemoryBudget::kItemCost);
        program << "4 " + statementOf(MemoryBudget::kBasicBytes - 3 * 4096 - oneVariable - MemoryBudget::kItemCost);
        QCOMPARE(d.upload(program), Lines(4, "OK"));
        QCOMPARE(d.ask("LET A=1"), Lines{"OK"});
        QCOMPARE(d.board.basic().memoryUsed(), MemoryBudget::kBasicBytes);
        QCOMPARE(d.ask("LET A=2"), Lines{"OK"}); // no new variable
        QCOMPARE(d.ask("LET B=1"), Lines{kFull});
        QCOMPARE(d.ask("PRINT A"), Lines{"2"});
        QCOMPARE(d.ask("9 FOR I=1 TO 2"), Lines{kFull}); // the program may not grow into the variables

        // RUN starts without variables: X fits, I does not.
        QCOMPARE(d.ask("NEW"), Lines{"OK"});
        program = programOf(3, 4096 - MemoryBudget::kItemCost);
        const Lines tail{"5 X=1", "6 FOR I=1 TO 2", "7 NEXT"};
        int tailCost = 0;
        for (const QByteArray &line : tail)
            tailCost += MemoryBudget::cost(int(line.size()) - 2);
        program << "4 " + statementOf(MemoryBudget::kBasicBytes - 3 * 4096 - oneVariable - tailCost -
                                      MemoryBudget::kItemCost);
        QCOMPARE(d.upload(program + tail), Lines(7, "OK"));
        QCOMPARE(d.ask("RUN"), (Lines{"[Run-Mode]", "ERROR in line 6: " + kFull.mid(7), "[Standby-Mode]"}));
    }

    // Variables made at the prompt until the memory is full: NEW frees it all,
    // a whole program fits again at once (not only after a RUN).
    void newGivesTheVariablesMemoryBack()
    {
        BoardDriver d;
        int made = 0;
        for (; made < MemoryBudget::kBasicBytes; ++made)
            if (d.ask("LET V" + QByteArray::number(made) + "=1") != Lines{"OK"})
                break;
        QVERIFY(made > 0);
        QCOMPARE(d.ask("LET W=1"), Lines{kFull});
        QCOMPARE(d.ask("NEW"), Lines{"OK"});
        QCOMPARE(d.board.basic().memoryUsed(), 0);
        QCOMPARE(d.upload(programOf(128, 64)), Lines(128, "OK"));
        QCOMPARE(d.board.basic().memoryUsed(), MemoryBudget::kBasicBytes);
    }

    void awlUploadFillsTheBudgetExactly()
    {
        BoardDriver d;
        QCOMPARE(d.upload(awlUploadOf(MemoryBudget::kAwlBytes)), (Lines{"AWL OK: 0 instructions", "SPS_AKTIV"}));
    }

    void awlUploadBeyondTheBudgetIsRefused()
    {
        BoardDriver d;
        const Lines answer = d.upload(awlUploadOf(MemoryBudget::kAwlBytes + 1));
        QCOMPARE(answer, (Lines{"AWL ERROR: program larger than 16384 bytes", "SPS_OFFLINE"}));
        QVERIFY(!d.board.plcRunning());
        QCOMPARE(d.ask("SPS_START"), Lines{"ERROR: no AWL program loaded"});
        // The board takes commands and a new upload again.
        QCOMPARE(d.ask("GPIO_IN_PU_B00"), Lines{"OK"});
        QCOMPARE(d.upload(twoInputProgram({"U a", "= q"})), (Lines{"AWL OK: 2 instructions", "SPS_AKTIV"}));
        QCOMPARE(d.ask("GPIO_RD_D12"), Lines{"GPIO_RD_D12=1"});
    }

    // The lines after the refused one are commands again, as after SPS_STOP.
    void linesAfterARefusedUploadAreCommands()
    {
        BoardDriver d;
        Lines upload = awlUploadOf(MemoryBudget::kAwlBytes);
        upload.insert(upload.size() - 1, "// " + QByteArray(97, 'c')); // past the budget
        const Lines answer = d.upload(upload);
        QCOMPARE(answer.mid(0, 2), (Lines{"AWL ERROR: program larger than 16384 bytes", "SPS_OFFLINE"}));
        QCOMPARE(answer.mid(2), (Lines{"ERROR: unknown command 'END_AWL' (HELP lists the commands)"}));
    }
};

QTEST_GUILESS_MAIN(MemoryBudgetTest)
#include "test_memory_budget.moc"
