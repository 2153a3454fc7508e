// SPDX-License-Identifier: MIT
#include "board/BasicInterpreter.h"

#include "board/MemoryBudget.h"

#include <cctype>
#include <cstring>
#include <utility>
#include <limits>

namespace {
constexpr int kMaxLineNumber = 65535;
constexpr int kPrintZone = 8;
// A PRINT line kept open by ";" is sent once it gets this long.
constexpr int kMaxOpenLine = 256;

bool isNameChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }

QByteArray memoryFull() { return "BASIC memory full (" + QByteArray::number(MemoryBudget::kBasicBytes) + " bytes)"; }
} // namespace

class BasicInterpreter::Nesting {
public:
    explicit Nesting(int &depth) : depth_(++depth) {}
    ~Nesting() { --depth_; }
    // False, with the error set, when this level is one too many.
    bool allowed(QByteArray *error) const
    {
        if (depth_ <= kMaxNesting)
            return true;
        *error = "nested too deeply (more than " + QByteArray::number(kMaxNesting) + " levels)";
        return false;
    }

private:
    int &depth_;
};

// Reads a statement from left to right: blanks are skipped before every
// token; keywords and names are matched without regard to case.
class BasicInterpreter::Cursor {
public:
    explicit Cursor(const QByteArray &text) : t_(text) {}

    bool atEnd()
    {
        skipBlanks();
        return pos_ >= t_.size();
    }
    char peek() { return atEnd() ? '\0' : t_[pos_]; }
    bool take(char ch)
    {
        if (peek() != ch)
            return false;
        ++pos_;
        return true;
    }
    bool take(const char *two)
    {
        skipBlanks();
        // In place: a copy of the rest of a long line for every operator
        // tried would cost the chip its memory.
        const int n = int(qstrlen(two));
        if (pos_ + n > t_.size() || std::memcmp(t_.constData() + pos_, two, size_t(n)) != 0)
            return false;
        pos_ += n;
        return true;
    }
    bool takeWord(const char *word)
    {
        skipBlanks();
        const int n = int(qstrlen(word));
        if (t_.mid(pos_, n).toUpper() != word)
            return false;
        if (pos_ + n < t_.size() && isNameChar(t_[pos_ + n]))
            return false;
        pos_ += n;
        return true;
    }
    // A name: a letter, then letters, digits or "_"; upper case. Empty when
    // there is none here.
    QByteArray name()
    {
        skipBlanks();
        if (pos_ >= t_.size() || !std::isalpha(static_cast<unsigned char>(t_[pos_])))
            return {};
        const int from = pos_;
        while (pos_ < t_.size() && isNameChar(t_[pos_]))
            ++pos_;
        return t_.mid(from, pos_ - from).toUpper();
    }
    // 0: no number here; -1: too large; 1: read.
    int number(qint64 *value)
    {
        skipBlanks();
        if (pos_ >= t_.size() || !std::isdigit(static_cast<unsigned char>(t_[pos_])))
            return 0;
        qint64 v = 0;
        while (pos_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[pos_]))) {
            if (__builtin_mul_overflow(v, 10, &v) || __builtin_add_overflow(v, t_[pos_] - '0', &v))
                return -1;
            ++pos_;
        }
        *value = v;
        return 1;
    }
    // A "string"; false when there is none or it is not closed.
    bool string(QByteArray *text, bool *unclosed)
    {
        if (peek() != '"')
            return false;
        const int close = t_.indexOf('"', pos_ + 1);
        if (close < 0) {
            *unclosed = true;
            return false;
        }
        *text = t_.mid(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        return true;
    }
    // Characters not read yet.
    qsizetype left() const { return t_.size() - pos_; }
    QByteArray rest()
    {
        skipBlanks();
        return t_.mid(pos_);
    }

private:
    void skipBlanks()
    {
        while (pos_ < t_.size() && t_[pos_] == ' ')
            ++pos_;
    }
    const QByteArray &t_;
    int pos_ = 0;
};

bool BasicInterpreter::isProgramLine(const QByteArray &line)
{
    const QByteArray t = line.trimmed();
    return !t.isEmpty() && std::isdigit(static_cast<unsigned char>(t[0]));
}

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
    lines_.clear();
    programBytes_ = 0;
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
    while (running_ && budget-- > 0) {
        if (pc_ >= order_.size()) {
            end(out);
            return;
        }
        const int number = order_[pc_];
        QByteArray error;
        const Flow flow = execute(lines_.value(number), out, &error);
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
        if (flow == Flow::Next)
            ++pc_;
    }
}

void BasicInterpreter::stop(QByteArray &out)
{
    if (running_)
        end(out);
}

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

BasicInterpreter::Flow BasicInterpreter::execute(const QByteArray &statement, QByteArray &out, QByteArray *error)
{
    Cursor c(statement);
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
        if (!condition)
            return Flow::Next;
        qint64 target = 0;
        const int n = c.number(&target);
        if (n == 1)
            return c.atEnd() ? jumpTo(target, error) : syntax();
        if (n < 0)
            return syntax();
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

void BasicInterpreter::print(Cursor &c, QByteArray &out, QByteArray *error)
{
    // The line is built aside, so that a faulty statement prints nothing. It
    // gets its room at once (up to a zone of 8 columns for each character
    // left of the statement): a long line grown step by step would leave the
    // chip's heap full of holes.
    QByteArray line = openLine_;
    line.reserve(qMin(qsizetype(kMaxPrintLine) + 2, line.size() + kPrintZone * c.left() + 2));
    // Whether n more characters fit the line (checked before they are added,
    // so that the line never needs more room than that).
    auto fits = [&line, error](qsizetype n) {
        if (line.size() + n <= kMaxPrintLine)
            return true;
        *error = "PRINT line longer than " + QByteArray::number(kMaxPrintLine) + " characters";
        return false;
    };
    bool newline = true;
    while (!c.atEnd()) {
        QByteArray text;
        bool unclosed = false;
        if (c.string(&text, &unclosed)) {
            if (!fits(text.size()))
                return;
            line += text;
        } else {
            qint64 value = 0;
            if (unclosed || !expression(c, &value, error)) {
                if (error->isEmpty())
                    *error = unclosed ? "string not closed" : "syntax error";
                return;
            }
            const QByteArray digits = QByteArray::number(value);
            if (!fits(digits.size()))
                return;
            line += digits;
        }
        newline = true;
        if (c.take(';')) {
            newline = false;
        } else if (c.take(',')) {
            newline = false;
            const qsizetype pad = kPrintZone - line.size() % kPrintZone; // to the next zone
            if (!fits(pad))
                return;
            for (qsizetype i = 0; i < pad; ++i)
                line += ' ';
        } else if (!c.atEnd()) {
            *error = "syntax error";
            return;
        }
    }
    if (newline) {
        // The line end goes onto the line, which then moves into out without
        // a copy (a long PRINT line would not fit twice on the chip).
        line += "\r\n";
        out += line;
        openLine_.clear();
        return;
    }
    openLine_ = std::move(line);
    if (openLine_.size() >= kMaxOpenLine)
        finishLine(out);
}

bool BasicInterpreter::expression(Cursor &c, qint64 *value, QByteArray *error) { return comparison(c, value, error); }

bool BasicInterpreter::comparison(Cursor &c, qint64 *value, QByteArray *error)
{
    if (!sum(c, value, error))
        return false;
    struct Compare {
        const char *op;
        bool (*test)(qint64, qint64);
    };
    // Two-character operators first, so that "<=" is not read as "<".
    static const Compare kCompares[] = {
        {"<>", [](qint64 a, qint64 b) { return a != b; }}, {"<=", [](qint64 a, qint64 b) { return a <= b; }},
        {">=", [](qint64 a, qint64 b) { return a >= b; }}, {"<", [](qint64 a, qint64 b) { return a < b; }},
        {">", [](qint64 a, qint64 b) { return a > b; }},   {"=", [](qint64 a, qint64 b) { return a == b; }},
    };
    for (const Compare &cmp : kCompares) {
        if (!c.take(cmp.op))
            continue;
        qint64 right = 0;
        if (!sum(c, &right, error))
            return false;
        *value = cmp.test(*value, right) ? 1 : 0;
        return true;
    }
    return true;
}

bool BasicInterpreter::sum(Cursor &c, qint64 *value, QByteArray *error)
{
    if (!term(c, value, error))
        return false;
    for (;;) {
        const bool plus = c.take('+');
        if (!plus && !c.take('-'))
            return true;
        qint64 right = 0;
        if (!term(c, &right, error))
            return false;
        if (plus ? __builtin_add_overflow(*value, right, value) : __builtin_sub_overflow(*value, right, value)) {
            *error = "overflow";
            return false;
        }
    }
}

bool BasicInterpreter::term(Cursor &c, qint64 *value, QByteArray *error)
{
    if (!factor(c, value, error))
        return false;
    for (;;) {
        char op = 0;
        if (c.take('*'))
            op = '*';
        else if (c.take('/'))
            op = '/';
        else if (c.takeWord("MOD"))
            op = '%';
        else
            return true;
        qint64 right = 0;
        if (!factor(c, &right, error))
            return false;
        if (op == '*') {
            if (__builtin_mul_overflow(*value, right, value)) {
                *error = "overflow";
                return false;
            }
            continue;
        }
        if (right == 0) {
            *error = "division by zero";
            return false;
        }
        if (*value == std::numeric_limits<qint64>::min() && right == -1) {
            *error = "overflow";
            return false;
        }
        *value = op == '/' ? *value / right : *value % right;
    }
}

bool BasicInterpreter::factor(Cursor &c, qint64 *value, QByteArray *error)
{
    const char opening = c.take('-') ? '-' : c.take('+') ? '+' : c.take('(') ? '(' : '\0';
    if (opening) {
        // A sign or a parenthesis: one level deeper.
        const Nesting nested(nesting_);
        if (!nested.allowed(error))
            return false;
        if (opening == '(') {
            if (!expression(c, value, error))
                return false;
            if (!c.take(')')) {
                *error = "')' missing";
                return false;
            }
            return true;
        }
        if (!factor(c, value, error))
            return false;
        if (opening == '-' && __builtin_sub_overflow(qint64(0), *value, value)) {
            *error = "overflow";
            return false;
        }
        return true;
    }
    const int n = c.number(value);
    if (n < 0) {
        *error = "number too large";
        return false;
    }
    if (n > 0)
        return true;
    const QByteArray name = c.name();
    if (name.isEmpty()) {
        *error = "syntax error";
        return false;
    }
    *value = variables_.value(name, 0);
    return true;
}
