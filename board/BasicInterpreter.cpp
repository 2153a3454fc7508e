// SPDX-License-Identifier: MIT
#include "board/BasicInterpreter.h"

#include "board/BasicSyntax.h"
#include "board/MemoryBudget.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace {
// The upper bound for storeLine(), and in jumpTo() the guard that keeps a target within the range
// of int.
constexpr int kMaxLineNumber = 65535;
QByteArray memoryFull() { return "BASIC memory full (" + QByteArray::number(MemoryBudget::kBasicBytes) + " bytes)"; }
} // namespace

// Only the first character after trimming is looked at, so "70000 PRINT" passes here and is
// refused by storeLine(). The cast matters because std::isdigit is undefined for negative char
// values.
bool BasicInterpreter::isProgramLine(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    return !t.isEmpty() && std::isdigit(static_cast<unsigned char>(t[0]));
}

// Every check comes before the first change, so a refused line leaves the stored program and its
// byte count as they were.
bool BasicInterpreter::storeLine(const QByteArray &line, QByteArray *error)
{
    Cursor c(line);
    qint64 number = 0;
    if (c.number(&number) != 1 || number < 1 || number > kMaxLineNumber) {
        *error = "line numbers go from 1 to " + QByteArray::number(kMaxLineNumber);
        return false;
    }
    const QByteArray statement = c.rest().trimmed();
    const auto old = lines_.constFind(int(number));
    // What the line of the same number costs now, or 0 when there is none. It is credited before
    // the limit is tested, so a line can be replaced by one of equal length even when the memory
    // is full.
    const int freed = old == lines_.constEnd() ? 0 : MemoryBudget::cost(int(old->size()));
    if (statement.isEmpty()) {
        lines_.remove(int(number));
        programBytes_ -= freed;
        return true;
    }
    const int bytes = programBytes_ - freed + MemoryBudget::cost(int(statement.size()));
    if (bytes + variableBytes_ > MemoryBudget::kBasicBytes) {
        *error = memoryFull();
        return false;
    }
    lines_.insert(int(number), statement);
    programBytes_ = bytes;
    return true;
}

void BasicInterpreter::clear()
{
    // The variables go with the program: their memory is free for new lines.
    lines_.clear();
    programBytes_ = 0;
    variables_.clear();
    variableBytes_ = 0;
}

QList<QByteArray> BasicInterpreter::listing() const
{
    QList<QByteArray> out;
    for (auto it = lines_.constBegin(); it != lines_.constEnd(); ++it)
        out << QByteArray::number(it.key()) + ' ' + it.value();
    return out;
}

void BasicInterpreter::list(QByteArray &out) const
{
    // One block for the whole listing: the chip has no room for it twice.
    qsizetype size = out.size();
    // Counts the digits, the blank, the statement and CR LF: "10 END" takes 2 + 1 + 3 + 2 = 8. The
    // sum starts at out.size() because the listing goes behind what out already holds.
    for (auto it = lines_.constBegin(); it != lines_.constEnd(); ++it)
        size += QByteArray::number(it.key()).size() + 1 + it.value().size() + 2;
    out.reserve(size);
    for (auto it = lines_.constBegin(); it != lines_.constEnd(); ++it) {
        out += QByteArray::number(it.key());
        out += ' ';
        out += it.value();
        out += "\r\n";
    }
}

bool BasicInterpreter::assign(const QByteArray &name, qint64 value, QByteArray *error)
{
    // Only a new name costs memory, since a value always takes the same room. Setting a known
    // variable therefore cannot fail.
    if (!variables_.contains(name)) {
        const int bytes = variableBytes_ + MemoryBudget::cost(int(name.size()));
        if (programBytes_ + bytes > MemoryBudget::kBasicBytes) {
            *error = memoryFull();
            return false;
        }
        variableBytes_ = bytes;
    }
    variables_.insert(name, value);
    return true;
}

void BasicInterpreter::start()
{
    order_ = lines_.keys();
    pc_ = 0;
    variables_.clear();
    variableBytes_ = 0;
    loops_.clear();
    returns_.clear();
    openLine_.clear();
    running_ = true;
}

void BasicInterpreter::run(int budget, QByteArray &out)
{
    // The budget counts program lines: IF with its THEN statement uses one. When it runs out, pc_
    // and the stacks stay as they are and the next call goes on from there.
    while (running_ && budget-- > 0) {
        if (pc_ >= order_.size()) {
            end(out);
            return;
        }
        const int number = order_[pc_];
        QByteArray error;
        const Flow flow = execute(lines_.value(number), out, &error);
        // Tested before the flow, because a failed statement also returns Flow::End and would
        // otherwise end the program without its message.
        if (!error.isEmpty()) {
            finishLine(out);
            out += "ERROR in line " + QByteArray::number(number) + ": " + error + "\r\n";
            end(out);
            return;
        }
        if (flow == Flow::End) {
            end(out);
            return;
        }
        // After Flow::Jump, pc_ already names the next line and must not be advanced.
        if (flow == Flow::Next)
            ++pc_;
    }
}

void BasicInterpreter::stop(QByteArray &out)
{
    if (running_)
        end(out);
}

// The variables are kept, so a direct PRINT can still show them after the program has ended;
// start() clears them.
void BasicInterpreter::end(QByteArray &out)
{
    finishLine(out);
    running_ = false;
    loops_.clear();
    returns_.clear();
}

void BasicInterpreter::finishLine(QByteArray &out)
{
    if (openLine_.isEmpty())
        return;
    openLine_ += "\r\n"; // then moved, not copied (see print())
    out += openLine_;
    openLine_.clear();
}

bool BasicInterpreter::immediate(const QByteArray &statement, QByteArray &out, QByteArray *error)
{
    Cursor c(statement);
    const QByteArray word = c.name();
    // name() returns upper case, so these comparisons hold for any spelling. The word is only a
    // filter: execute() reads the statement again from its beginning.
    if (word != "PRINT" && word != "LET" && word != "CMD" && word != "REM" && !c.take('=')) {
        *error = "not a direct statement";
        return false;
    }
    execute(statement, out, error);
    finishLine(out);
    return error->isEmpty();
}

BasicInterpreter::Flow BasicInterpreter::jumpTo(qint64 number, QByteArray *error)
{
    const int index = number > kMaxLineNumber ? -1 : int(order_.indexOf(int(number)));
    if (index < 0) {
        *error = "line " + QByteArray::number(number) + " not found";
        return Flow::End;
    }
    pc_ = index;
    return Flow::Jump;
}

// Flow::Next lets run() advance pc_, Flow::Jump means pc_ is already set, and Flow::End stops the
// program. Keywords are tried first and must end where the word ends, so PRINTER = 1 falls through
// to the assignment at the bottom.
BasicInterpreter::Flow BasicInterpreter::execute(const QByteArray &statement, QByteArray &out, QByteArray *error)
{
    Cursor c(statement);
    // Keeps a more exact message, such as "division by zero", that the expression code has already
    // set.
    auto syntax = [error] {
        if (error->isEmpty())
            *error = "syntax error";
        return Flow::End;
    };
    auto done = [&c, &syntax, error](Flow flow) {
        if (!error->isEmpty())
            return Flow::End;
        return c.atEnd() ? flow : syntax();
    };

    if (c.takeWord("REM"))
        return Flow::Next;
    if (c.takeWord("PRINT")) {
        print(c, out, error);
        return done(Flow::Next);
    }
    if (c.takeWord("END") || c.takeWord("STOP"))
        return done(Flow::End);
    if (c.takeWord("FOR")) {
        const QByteArray var = c.name();
        qint64 from = 0, limit = 0, step = 1;
        if (var.isEmpty() || !c.take('=') || !expression(c, &from, error) || !c.takeWord("TO") ||
            !expression(c, &limit, error))
            return syntax();
        if (c.takeWord("STEP") && !expression(c, &step, error))
            return syntax();
        if (step == 0) {
            *error = "STEP 0";
            return Flow::End;
        }
        if (!c.atEnd())
            return syntax();
        // A loop over the same variable replaces the old one and the loops inside it.
        for (int i = 0; i < loops_.size(); ++i)
            if (loops_[i].variable == var) {
                loops_.erase(loops_.begin() + i, loops_.end());
                break;
            }
        if (!assign(var, from, error))
            return Flow::End;
        loops_.append({var, limit, step, pc_ + 1});
        return Flow::Next;
    }
    if (c.takeWord("NEXT")) {
        const QByteArray var = c.name();
        if (!c.atEnd())
            return syntax();
        // A plain NEXT takes the innermost loop; with a name, the search goes outwards from there.
        int i = int(loops_.size()) - 1;
        if (!var.isEmpty())
            while (i >= 0 && loops_[i].variable != var)
                --i;
        if (i < 0) {
            *error = "NEXT without FOR";
            return Flow::End;
        }
        loops_.erase(loops_.begin() + i + 1, loops_.end());
        ForLoop &loop = loops_[i];
        qint64 &v = variables_[loop.variable];
        if (__builtin_add_overflow(v, loop.step, &v)) {
            *error = "overflow";
            return Flow::End;
        }
        if (loop.step > 0 ? v <= loop.limit : v >= loop.limit) {
            pc_ = loop.bodyIndex;
            return Flow::Jump;
        }
        loops_.removeLast();
        return Flow::Next;
    }
    const bool gosub = c.takeWord("GOSUB");
    if (gosub || c.takeWord("GOTO")) {
        qint64 target = 0;
        if (c.number(&target) != 1 || !c.atEnd())
            return syntax();
        if (gosub) {
            if (returns_.size() >= kMaxGosubDepth) {
                *error = "GOSUB nested too deeply (more than " + QByteArray::number(kMaxGosubDepth) + " levels)";
                return Flow::End;
            }
            // On the last line this index equals order_.size(), and run() then ends the program
            // normally after the RETURN.
            returns_.append(pc_ + 1);
        }
        return jumpTo(target, error);
    }
    if (c.takeWord("RETURN")) {
        if (!c.atEnd())
            return syntax();
        if (returns_.isEmpty()) {
            *error = "RETURN without GOSUB";
            return Flow::End;
        }
        pc_ = returns_.takeLast();
        return Flow::Jump;
    }
    if (c.takeWord("IF")) {
        qint64 condition = 0;
        if (!expression(c, &condition, error) || !c.takeWord("THEN"))
            return syntax();
        // The part after THEN is not read when the condition is 0, so a mistake in it shows only
        // once the condition holds.
        if (!condition)
            return Flow::Next;
        qint64 target = 0;
        const int n = c.number(&target);
        if (n == 1)
            return c.atEnd() ? jumpTo(target, error) : syntax();
        if (n < 0)
            return syntax();
        // Held while the inner statement runs, so chained IFs and the parentheses inside them draw
        // on the same nesting_ count.
        const Nesting nested(nesting_);
        if (!nested.allowed(error))
            return Flow::End;
        return execute(c.rest(), out, error);
    }
    if (c.takeWord("CMD")) {
        qint64 device = 0;
        if (!expression(c, &device, error))
            return syntax();
        if (device != 1) {
            *error = "output device " + QByteArray::number(device) + " not available (CMD 1: COM-1)";
            return Flow::End;
        }
        return done(Flow::Next);
    }
    c.takeWord("LET");
    const QByteArray var = c.name();
    qint64 value = 0;
    if (var.isEmpty() || !c.take('=') || !expression(c, &value, error))
        return syntax();
    if (!assign(var, value, error))
        return Flow::End;
    return done(Flow::Next);
}
