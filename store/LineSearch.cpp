// SPDX-License-Identifier: MIT
#include "store/LineSearch.h"

#include <cstring>

#include "store/LineSource.h"

namespace {
// Latin-1 case folding: A-Z and the accented capitals (but not the
// multiplication sign) fold to their small letters.
struct FoldTable {
    std::array<unsigned char, 256> fold{};
    constexpr FoldTable()
    {
        for (int c = 0; c < 256; ++c) {
            const bool capital = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
            fold[size_t(c)] = (unsigned char)(capital ? c + 32 : c);
        }
    }
};
// Built at compile time, so folding a byte is one table lookup.
constexpr FoldTable kFold;

// Plain char may be signed; without the cast, bytes from 0x80 up could index outside the table.
inline unsigned char folded(char c) { return kFold.fold[size_t((unsigned char)c)]; }
} // namespace

// False means that a character has no Latin-1 form even in lower case, so no row can hold the
// text; out is then only partly filled.
bool LineSearch::foldNeedle(const QString &text, QByteArray &out)
{
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        if (c.unicode() > 0xFF)
            c = c.toLower(); // e.g. the capital of y with diaeresis lies outside Latin-1
        if (c.unicode() > 0xFF)
            return false;
        out[i] = char(folded(char(c.unicode())));
    }
    return true;
}

// Folds only the hay: the needle must come from foldNeedle, or its capitals would never match.
bool LineSearch::containsFolded(const char *hay, qsizetype size, const QByteArray &needle)
{
    const qsizetype n = needle.size();
    if (n == 0)
        return true;
    if (size < n)
        return false;
    const unsigned char head = (unsigned char)needle[0];
    const char *rest = needle.constData() + 1;
    for (qsizetype i = 0; i + n <= size; ++i) {
        if (folded(hay[i]) != head)
            continue;
        qsizetype k = 1;
        while (k < n && folded(hay[i + k]) == (unsigned char)rest[k - 1])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

// Keeps a pointer to the source, which must outlive the search, and fixes the row count: rows
// added later are not searched.
void LineSearch::start(const TLineSource &source, const QString &text, qint64 selected, Direction direction)
{
    source_ = &source;
    direction_ = direction;
    rows_ = source.rowCount();
    examined_ = 0;
    found_ = -1;
    outcome_ = Outcome::Running;
    if (text.isEmpty() || rows_ == 0 || !foldNeedle(text, needle_)) {
        outcome_ = Outcome::NotFound;
        return;
    }
    // first_ may lie just past an end: then every row found is a wrap.
    if (selected < 0 || selected >= rows_)
        first_ = direction == Direction::Forward ? 0 : rows_ - 1;
    else
        first_ = direction == Direction::Forward ? selected + 1 : selected - 1;
}

// Examines at most rowBudget rows and returns Running while some are left, so a caller can do
// other work between steps. Once there is a result, further calls return it unchanged.
LineSearch::Outcome LineSearch::step(int rowBudget)
{
    if (outcome_ != Outcome::Running)
        return outcome_;
    // A source that lost rows meanwhile (a log that was cleared) is searched
    // no further than it reaches now.
    const qint64 available = source_->rowCount();
    const bool forward = direction_ == Direction::Forward;
    // A budget of zero or less still examines one row, so repeated calls come to an end.
    const qint64 end = qMin(rows_, examined_ + qMax(1, rowBudget));
    for (; examined_ < end; ++examined_) {
        qint64 row = forward ? first_ + examined_ : first_ - examined_;
        // One correction by rows_ is enough, since first_ lies within -1 to rows_ and examined_
        // stays below rows_.
        const bool passedEnd = row >= rows_ || row < 0;
        if (row >= rows_)
            row -= rows_;
        else if (row < 0)
            row += rows_;
        // Skipped rows still count as examined, which keeps the search moving towards its end.
        if (row >= available)
            continue;
        const QByteArray bytes = source_->rowLatin1(row);
        if (!containsFolded(bytes.constData(), bytes.size(), needle_))
            continue;
        found_ = row;
        outcome_ = passedEnd ? Outcome::Wrapped : Outcome::Found;
        return outcome_;
    }
    if (examined_ >= rows_)
        outcome_ = Outcome::NotFound;
    return outcome_;
}

// Searches to the end in one call, blocking the caller until there is a result.
LineSearch::Outcome LineSearch::run(const TLineSource &source, const QString &text, qint64 selected,
                                    Direction direction)
{
    start(source, text, selected, direction);
    while (step() == Outcome::Running) {
    }
    return outcome_;
}
