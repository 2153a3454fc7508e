// SPDX-License-Identifier: MIT
#pragma once
// The lines a script has received, for its waits: a wait looks at the lines
// after the line of the previous match, the ones already received first,
// then each new one as it arrives. Lines at or before the previous match are
// dropped but for the last few, which a failure report shows.

#include <QByteArray>
#include <QStringList>
#include <deque>

class LineHistory {
public:
    static constexpr int kShownLines = 20;
    // A board that talks while nothing it says is waited for costs no more
    // than this many lines: the oldest unmatched ones are given up.
    static constexpr qint64 kMaxUnmatched = 100000;

    void add(const QByteArray &line)
    {
        lines_.push_back(line);
        trim();
    }
    // The absolute numbers of the lines a wait still looks at: [from(), end()).
    qint64 from() const { return from_; }
    qint64 end() const { return first_ + qint64(lines_.size()); }
    const QByteArray &at(qint64 number) const { return lines_[size_t(number - first_)]; }
    // The line number matched: the next wait starts after it.
    void matched(qint64 number)
    {
        from_ = number + 1;
        trim();
    }
    // Forgets what was not matched (a new port).
    void skipAll()
    {
        from_ = end();
        trim();
    }
    // The last kShownLines lines received, oldest first.
    QStringList last() const
    {
        QStringList out;
        const size_t n = lines_.size() < size_t(kShownLines) ? lines_.size() : size_t(kShownLines);
        for (size_t i = lines_.size() - n; i < lines_.size(); ++i)
            out << QString::fromLatin1(lines_[i]);
        return out;
    }

private:
    // Keeps the unmatched lines and kShownLines before them at most.
    void trim()
    {
        if (end() - from_ > kMaxUnmatched)
            from_ = end() - kMaxUnmatched;
        while (first_ < from_ && lines_.size() > size_t(kShownLines)) {
            lines_.pop_front();
            ++first_;
        }
    }

    std::deque<QByteArray> lines_;
    qint64 first_ = 0; // the number of lines_.front()
    qint64 from_ = 0;
};
