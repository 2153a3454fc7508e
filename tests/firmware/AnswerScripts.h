// SPDX-License-Identifier: MIT
#pragma once
// Command scripts whose answers must be the same, byte for byte, from every
// build of the board's core: kestrel-board on the PC, the core built against
// the Qt subset, the firmware on the emulated chip. Each script is a list of
// steps; a step is the bytes sent at once, and is complete in itself: it
// leaves the board taking commands (an upload is one step) and, when it
// ends with RUN, the program ends by itself.
//
// The scripts avoid what depends on the board's time (the user button on
// A00, floating inputs); ADC reads depend on it too and are compared with
// their digits masked where the boards' clocks differ.

#include <QByteArray>
#include <QList>

#include "board/BasicInterpreter.h"
#include "board/MemoryBudget.h"

struct AnswerScript {
    const char *name;
    QList<QByteArray> steps;
};

namespace AnswerScripts {

using Steps = QList<QByteArray>;

// Lines joined, each ended with CR LF, as one step.
inline QByteArray upload(const QList<QByteArray> &lines)
{
    QByteArray bytes;
    for (const QByteArray &line : lines)
        bytes += line + "\r\n";
    return bytes;
}

inline QByteArray line(const QByteArray &text) { return text + '\r'; }

// A REM statement of the given length.
inline QByteArray remOf(int length) { return "REM " + QByteArray(length - 4, 'r'); }

// BASIC lines first .. first + n - 1 whose statements have the given length.
inline QList<QByteArray> basicLines(int first, int n, int statementLength)
{
    QList<QByteArray> lines;
    for (int i = first; i < first + n; ++i)
        lines << QByteArray::number(i) + ' ' + remOf(statementLength);
    return lines;
}

// A program that costs exactly the given bytes: lines of the given length,
// and a last one that makes up the rest.
inline QList<QByteArray> basicProgramOf(int bytes, int statementLength)
{
    const int n = bytes / MemoryBudget::cost(statementLength) - 1;
    QList<QByteArray> lines = basicLines(1, n, statementLength);
    lines << QByteArray::number(n + 1) + ' ' +
                 remOf(bytes - n * MemoryBudget::cost(statementLength) - MemoryBudget::kItemCost);
    return lines;
}

// An AWL upload that costs the given bytes: flags declared one a line
// (compiled, they are what takes the chip's memory), then as many
// instructions on them, padded with one comment line to the cost.
inline QList<QByteArray> awlUploadOf(int bytes, int *instructions = nullptr)
{
    using MemoryBudget::cost;
    QList<QByteArray> lines{"VAR"};
    int used = cost(3) + cost(7) + cost(9) + cost(7); // VAR, END_VAR, AWL_START, END_AWL
    int flags = 0;
    // Each flag: its declaration "Fnnn" and the instruction "= Fnnn".
    while (used + cost(4) + cost(6) <= bytes && flags < 999) {
        ++flags;
        used += cost(4) + cost(6);
    }
    QList<QByteArray> code;
    for (int i = 1; i <= flags; ++i) {
        const QByteArray name = 'F' + QByteArray::number(i).rightJustified(3, '0');
        lines << name;
        code << "= " + name;
    }
    lines << "END_VAR" << "AWL_START" << code;
    const int rest = bytes - used;
    if (rest >= cost(3)) // else the few bytes left stay unused
        lines << "// " + QByteArray(rest - cost(3), 'c');
    lines << "END_AWL";
    if (instructions)
        *instructions = flags;
    return lines;
}

inline QByteArray parenthesised(int n) { return "PRINT " + QByteArray(n, '(') + '7' + QByteArray(n, ')'); }

inline QList<AnswerScript> all()
{
    using namespace MemoryBudget;
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte += char(b);
    const QList<QByteArray> awlDemo{"VAR_INPUT", "a AT PB0", "b AT PB1", "END_VAR", "VAR_OUTPUT", "q AT PD12",
                                    "END_VAR",   "VAR",      "m",        "END_VAR", "AWL_START",  "U a",
                                    "U b",       "= m",      "U m",      "= q",     "END_AWL"};
    QByteArray commas = "PRINT 1";
    while (commas.size() + 2 <= 4096)
        commas += ",1";

    return {
        {"HELP", {line("HELP")}},
        {"unknown and bad commands",
         {line("FOO"), line("GPIO"), line("HELP ME"), line(QByteArray(60, 'Z')), line("GPIO_RD_J00"),
          line("GPIO_HI_A16"), line("ADC_IN_D00"), line("ADC_RD_A08"), line("ADC_SET_MW_8"), line("ADC_SET_MW_"),
          line("TERMINAL 2"), line("LOAD name"), line("SPS_START"), line("0 PRINT 1"), line("65536 PRINT 1")}},
        {"line ends and case",
         {"ADC_IN_A00\r\n", "GPIO_IN_PU_B01\nGPIO_RD_B01\r", "\r\r\n\n  \r", "  gpio_in_pd_b01 \r",
          "GPIO_RD_B01\n\rGPIO_RD_B01\n\r"}},
        {"GPIO",
         {line("GPIO_OUT_D12"), line("GPIO_HI_D12"), line("GPIO_RD_D12"), line("GPIO_LO_D12"), line("GPIO_RD_D12"),
          line("GPIO_HI_I15"), line("GPIO_OUT_I15"), line("GPIO_RD_I15"), line("GPIO_IN_PU_C07"),
          line("GPIO_RD_C07"), line("GPIO_IN_PD_C07"), line("GPIO_HI_C07"), line("GPIO_RD_C07"),
          line("GPIO_IN_PU_H01"), line("GPIO_RD_H01"), line("GPIO_IN_PD_A13"), line("GPIO_RD_A13")}},
        {"ADC enables and reads",
         {line("ADC_RD_A00"), line("ADC_IN_A00"), line("ADC_RD_A00"), line("ADC_IN_C05"), line("ADC_RD_C05"),
          line("ADC_SET_MW_7"), line("ADC_RD_A00"), line("ADC_RD_C05"), line("ADC_SET_MW_0"), line("ADC_RD_B01")}},
        {"AWL upload and status",
         {line("SPS_STOP"), line("SPS_START"), line("GPIO_IN_PU_B00"), line("GPIO_IN_PU_B01"), upload(awlDemo),
          line("GPIO_RD_D12"), line("GPIO_IN_PD_B01"), line("GPIO_RD_D12"), line("SPS_STOP"), line("GPIO_IN_PU_B01"),
          line("GPIO_RD_D12"), line("SPS_START"), line("GPIO_RD_D12"),
          line("GPIO_IN_PU_A01"),
          upload({"VAR_INPUT", "t AT PA1", "END_VAR", "VAR_OUTPUT", "o AT PD13", "END_VAR", "AWL_START", "UN t", "S o",
                  "END_AWL"}),
          line("GPIO_RD_D13"), line("GPIO_IN_PD_A01"), line("GPIO_RD_D13"), line("GPIO_IN_PU_A01"),
          line("GPIO_RD_D13")}},
        {"AWL errors",
         {upload({"VAR_INPUT", "a AT PB0", "END_VAR", "AWL_START", "Q a", "END_AWL"}),
          upload({"VAR_INPUT", "t AT PJ0", "END_VAR", "AWL_START", "END_AWL"}),
          upload({"VAR_INPUT", "t AT PA1", "t AT PA2", "END_VAR", "AWL_START", "END_AWL"}),
          upload({"VAR_INPUT", "t AT PA1", "AWL_START", "END_AWL"}), upload({"AWL_START", "U PA0", "= PA1", "END_AWL"}),
          upload({"VAR_INPUT", "t AT PA1"}) + line("SPS_STOP"), line("SPS_START")}},
        {"BASIC program, list, run",
         {upload({"30 PRINT \"c\"", "10 REM first", "20 let x = 1", "25 GOTO 30", "25"}), line("LIST"),
          upload({"40 FOR k = 9 TO 1 STEP -4", "50 PRINT k, k*k; \"!\"", "60 NEXT", "70 GOSUB 200", "80 IF x>0 THEN 100",
                  "90 PRINT \"never\"", "100 PRINT (2+3)*4-10/3, -7 MOD 3", "110 END", "200 PRINT \"sub\";",
                  "210 RETURN"}),
          line("LIST"), line("RUN"), line("NEW"), line("LIST"), line("RUN")}},
        {"BASIC LOAD",
         {upload({"LOAD \"demo\"", "10 PRINT 7", "oops", "20 FOR i=1 TO 3", "30 PRINT i;", "40 NEXT i", "END"}),
          line("LIST"), line("RUN"), upload({"LOAD", "END"}), line("LIST")}},
        {"BASIC errors and direct statements",
         {upload({"10 PRINT 1", "20 PRINT 1/0"}), line("RUN"), upload({"20 NEXT i"}), line("RUN"),
          upload({"20 GOTO 99"}), line("RUN"), upload({"20 PRINT \"abc"}), line("RUN"),
          upload({"20 PRINT 9223372036854775807+1"}), line("RUN"), upload({"20 CMD 2"}), line("RUN"),
          upload({"20 RETURN"}), line("RUN"), line("PRINT 6*7"), line("print \"Hallo\""), line("LET a=5"),
          line("PRINT a*a"), line("CMD 1"), line("CMD 3"), line("TERMINAL 1"), line("FROB")}},
        {"a running program takes commands; EXIT ends it",
         {upload({"10 GOTO 10"}), line("RUN") + line("LIST") + line("NEW") + line("RUN") + line("EXIT"),
          line("EXIT")}},
        {"loopback", {line("ECHO_ON") + everyByte + "HELP\r" + line("ECHO_OFF"), line("GPIO_IN_PU_B01")}},
        {"line length at and past the limit",
         {line("GPIO_IN_PD_A05" + QByteArray(4096 - 14, ' ')), line("GPIO_RD_A05" + QByteArray(4096 - 10, ' ')),
          line("PRINT 1" + QByteArray(3 * 4096, ' ')), line("PRINT 2")}},
        {"a long output line",
         {line(commas), upload({"10 " + commas.mid(0, 4000)}), line("RUN"), line("LET A=1000000000000000000"),
          line(QByteArray(commas).replace('1', 'A')), upload({"10 A=1000000000000000000", "20 " + QByteArray(commas).replace('1', 'A').mid(0, 4000)}),
          line("RUN"), line("PRINT A")}},
        {"BASIC memory at its edge: long lines",
         {upload(basicLines(1, 4, 4096 - kItemCost)), line("LIST"), line("RUN"), line("5 REM"), line("NEW"),
          line("LIST")}},
        {"BASIC memory at its edge: short lines",
         {upload(basicProgramOf(kBasicBytes, 5)), line("LIST"), line("RUN"), line("1000 REM"), line("1 REM"),
          line("1000 REM"), line("LIST")}},
        {"BASIC memory: LOAD past the edge, variables",
         {upload(QList<QByteArray>{"LOAD"} + basicLines(1, 130, 64) + QList<QByteArray>{"END"}), line("LET A=1"),
          line("1"), line("LET A=1"), line("LET B=2"), line("PRINT A+B"), line("LET C=3"), line("RUN")}},
        {"AWL memory at its edge",
         {upload(awlUploadOf(kAwlBytes)), line("SPS_STOP"), upload(awlUploadOf(kAwlBytes + 1)), line("SPS_START")}},
        {"BASIC and AWL memory full together",
         {upload(basicLines(1, kBasicBytes / cost(200), 200)), upload(awlUploadOf(kAwlBytes)), line("LIST"),
          line("RUN"), line("GPIO_IN_PU_B00"), line("GPIO_RD_B00")}},
        {"nesting at and past its limits",
         {line(parenthesised(BasicInterpreter::kMaxNesting)), line(parenthesised(BasicInterpreter::kMaxNesting + 1)),
          line("PRINT " + QByteArray(BasicInterpreter::kMaxNesting, '-') + "7"),
          line("PRINT " + QByteArray(BasicInterpreter::kMaxNesting + 1, '-') + "7"),
          upload({"10 GOSUB 100", "20 PRINT D", "30 END", "100 D=D+1", "110 IF D<100 THEN GOSUB 100", "120 RETURN"}),
          line("RUN"), upload({"110 IF D<101 THEN GOSUB 100"}), line("RUN")}},
    };
}

} // namespace AnswerScripts
