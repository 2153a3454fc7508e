// SPDX-License-Identifier: MIT
// The interpreter's expressions: PRINT's list and the arithmetic with its
// comparisons, by recursive descent over a statement's Cursor.

#include "board/BasicInterpreter.h"

#include <utility>

#include "board/BasicSyntax.h"

namespace {
constexpr int kPrintZone = 8;
// A PRINT line kept open by ";" is sent once it gets this long.
constexpr int kMaxOpenLine = 256;
} // namespace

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
