// SPDX-License-Identifier: MIT
#pragma once
// The interpreter's reading of a statement (Cursor) and its bound on how
// deeply expressions and GOSUBs nest (Nesting): shared by the statements
// (BasicInterpreter.cpp) and the expressions (BasicExpressions.cpp).

#include "board/BasicInterpreter.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace basicsyntax {
inline bool isNameChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }
} // namespace basicsyntax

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
        // In place, as take() (a keyword is tried after every factor).
        const int n = int(qstrlen(word));
        if (pos_ + n > t_.size())
            return false;
        for (int i = 0; i < n; ++i) {
            const char ch = t_[pos_ + i];
            if ((ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch) != word[i])
                return false;
        }
        if (pos_ + n < t_.size() && basicsyntax::isNameChar(t_[pos_ + n]))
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
        while (pos_ < t_.size() && basicsyntax::isNameChar(t_[pos_]))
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
