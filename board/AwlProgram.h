// SPDX-License-Identifier: MIT
#pragma once
// A PLC program in AWL (instruction list) as the simulated board runs it.
//
//   VAR_INPUT   name AT PA0 ...   END_VAR    inputs on GPIO pins
//   VAR_OUTPUT  name AT PD12 ...  END_VAR    outputs on GPIO pins
//   VAR         name ...          END_VAR    internal flags
//   AWL_START   instructions      END_AWL
//
// Instructions work on the result of logic operation (RLO): U / UN (and,
// and not), O / ON (or, or not), X / XN (exclusive or), NOT, and the writes
// = (assign), S (set when RLO is 1), R (reset when RLO is 1). The first
// U/UN/O/ON/X/XN after a write, or at the start, loads the RLO. An operand is
// a declared name (any case) or a pin written directly, such as PA0. "//"
// starts a comment. One scan runs the instructions once, reading the inputs
// from the GPIO pins and driving the output pins.

#include <QByteArray>
#include <QList>
#include <QMap>

class GpioBank;

class AwlProgram {
public:
    // Compiles the program text (the lines from the first section keyword to
    // END_AWL). Returns false with a message naming the line (counted from 1
    // within the text) when the text is not a program.
    bool compile(const QList<QByteArray> &lines, QByteArray *error);

    // Makes the output pins outputs, low.
    void start(GpioBank &gpio);
    // One scan of the instructions.
    void scan(GpioBank &gpio);
    // Sets the output pins low again.
    void stop(GpioBank &gpio);

    int instructionCount() const { return int(code_.size()); }
    QList<int> outputPins() const;
    // Every pin the program reads or drives.
    QList<int> pins() const;
    // Forgets the program.
    void clear();

private:
    enum class Op { And, AndNot, Or, OrNot, Xor, XorNot, Not, Assign, Set, Reset };
    enum class Kind { Input, Output, Flag };
    struct Variable {
        Kind kind;
        int pin; // -1 for a flag
        bool value = false;
    };
    struct Instruction {
        Op op;
        int variable; // index into variables_, -1 for NOT
    };

    bool declare(const QList<QByteArray> &words, Kind kind, QByteArray *error);
    bool instruction(const QList<QByteArray> &words, QByteArray *error);
    int operand(const QByteArray &word);
    bool read(const Variable &v, const GpioBank &gpio) const;

    QList<Variable> variables_;
    QMap<QByteArray, int> names_; // upper-case name or direct pin ("PA0") -> variable
    QList<Instruction> code_;
};
