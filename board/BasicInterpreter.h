// SPDX-License-Identifier: MIT
#pragma once
// The BASIC interpreter of the simulated board: a program of numbered lines
// with one statement each, run a slice at a time so that a running program
// never holds up the board's input (EXIT stops it) and an endless loop does
// no harm.
//
// Statements: REM, PRINT (numbers, "strings", ";" joins, "," moves to the
// next 8-column zone, a trailing ";" or "," keeps the line open), LET and
// plain assignment, FOR .. TO .. [STEP ..], NEXT [var], GOTO, GOSUB, RETURN,
// IF <condition> THEN <line or statement>, END, STOP, and CMD 1 (the serial
// port as output device, the only one the board has). Numbers are 64-bit
// integers; names are not case-sensitive; keywords may be in any case.
//
// The program and the variables share the board's BASIC memory
// (MemoryBudget::kBasicBytes): a line that would not fit is refused, a
// variable that would not fit ends the program with an error. GOSUBs nest
// up to kMaxGosubDepth deep; parentheses, signs and IF .. THEN statements up
// to kMaxNesting (the chip's stack is small); one PRINT makes a line of up to
// kMaxPrintLine characters (the chip holds it while it is built).

#include <QByteArray>
#include <QList>
#include <QMap>

class BasicInterpreter {
public:
    static constexpr int kMaxGosubDepth = 100;
    static constexpr int kMaxNesting = 32;
    static constexpr int kMaxPrintLine = 16384;

    // A program line "<number> <statement>" is stored (replacing a line of
    // the same number); "<number>" alone deletes that line. Returns false
    // with a message when the text is not a program line.
    bool storeLine(const QByteArray &line, QByteArray *error);
    static bool isProgramLine(const QByteArray &line);
    void clear();
    bool isEmpty() const { return lines_.isEmpty(); }
    // The program as listed: "<number> <statement>", in line order.
    QList<QByteArray> listing() const;
    // Appends the listing to out, each line ended with CR LF.
    void list(QByteArray &out) const;
    // Bytes of BASIC memory the program and the variables take.
    int memoryUsed() const { return programBytes_ + variableBytes_; }

    // Starts the program from its first line with no variables set.
    void start();
    bool running() const { return running_; }
    // Runs up to budget statements, appending the program's output (lines
    // ending with CR LF) to out. The program ends at END, STOP, after its
    // last line, or at an error, whose line is appended as well.
    void run(int budget, QByteArray &out);
    // Ends a running program (its open output line is finished).
    void stop(QByteArray &out);

    // Runs one statement typed without a line number (PRINT, LET, CMD, an
    // assignment). Returns false with a message for anything else or on an
    // error.
    bool immediate(const QByteArray &statement, QByteArray &out, QByteArray *error);

private:
    class Cursor;
    struct ForLoop {
        QByteArray variable;
        qint64 limit, step;
        int bodyIndex; // index of the line after the FOR
    };
    enum class Flow { Next, Jump, End };

    Flow execute(const QByteArray &statement, QByteArray &out, QByteArray *error);
    Flow jumpTo(qint64 number, QByteArray *error);
    void print(Cursor &c, QByteArray &out, QByteArray *error);
    void finishLine(QByteArray &out);
    bool expression(Cursor &c, qint64 *value, QByteArray *error);
    bool comparison(Cursor &c, qint64 *value, QByteArray *error);
    bool sum(Cursor &c, qint64 *value, QByteArray *error);
    bool term(Cursor &c, qint64 *value, QByteArray *error);
    bool factor(Cursor &c, qint64 *value, QByteArray *error);
    void end(QByteArray &out);
    // Sets a variable; false with an error when a new one does not fit.
    bool assign(const QByteArray &name, qint64 value, QByteArray *error);
    // Counts one level of nesting for as long as it lives.
    class Nesting;


    QMap<int, QByteArray> lines_; // line number -> statement
    int programBytes_ = 0;
    int variableBytes_ = 0;
    int nesting_ = 0;
    // While running: the program's lines in order, the index of the next one.
    QList<int> order_;
    int pc_ = 0;
    bool running_ = false;
    QMap<QByteArray, qint64> variables_;
    QList<ForLoop> loops_;
    QList<int> returns_; // GOSUB: index of the line to return to
    QByteArray openLine_; // output of a PRINT that ended with ";" or ","
};
