// SPDX-License-Identifier: MIT
#pragma once
// Finds the next or the previous row of a TLineSource that contains a text,
// ignoring case, and wraps around at the end. The rows are Latin-1, so the
// search folds case with a 256-entry table and reads each row's bytes without
// a copy. It runs in steps of a bounded number of rows: a caller that does one
// step per event-loop pass keeps the window answering over millions of rows.

#include <QByteArray>
#include <QString>
#include <array>

class TLineSource;

class LineSearch {
public:
    enum class Direction { Forward, Backward };
    enum class Outcome {
        Running,  // more rows to examine: call step() again
        Found,    // foundRow() holds the text
        Wrapped,  // found after passing the end (the beginning when backward)
        NotFound, // no row holds the text (or the text is empty)
    };

    // Rows examined per step by default: a few milliseconds of work.
    static constexpr int kRowsPerStep = 200000;

    // A search for text from the row after `selected` (before it, backward);
    // selected < 0 starts at the first row (the last one, backward). Rows
    // appended after the start are not examined.
    void start(const TLineSource &source, const QString &text, qint64 selected, Direction direction);
    Outcome step(int rowBudget = kRowsPerStep);
    // start() and steps until the outcome is known.
    Outcome run(const TLineSource &source, const QString &text, qint64 selected, Direction direction);
    bool running() const { return outcome_ == Outcome::Running; }
    void cancel() { outcome_ = Outcome::NotFound; source_ = nullptr; }
    qint64 foundRow() const { return found_; }
    // Rows examined since the start.
    qint64 examined() const { return examined_; }
    bool backward() const { return direction_ == Direction::Backward; }

    // Whether the Latin-1 bytes contain the folded needle.
    static bool containsFolded(const char *hay, qsizetype size, const QByteArray &foldedNeedle);
    // The needle in folded Latin-1; false when it has a character that no
    // Latin-1 row can contain.
    static bool foldNeedle(const QString &text, QByteArray &folded);

private:
    const TLineSource *source_ = nullptr;
    QByteArray needle_;
    Direction direction_ = Direction::Forward;
    qint64 rows_ = 0;     // rows at the start
    qint64 first_ = 0;    // the first row examined
    qint64 examined_ = 0; // rows examined so far
    qint64 found_ = -1;
    Outcome outcome_ = Outcome::NotFound;
};
