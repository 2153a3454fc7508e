// SPDX-License-Identifier: MIT
#pragma once
// The command lines waiting to go out, as the source of a send: each line is
// one chunk (its bytes with the line end, so it has the write time-out of its
// whole size), given in the order the lines were added. A line added while
// another is on its way goes after it, never inside it. When the send asks
// for the next chunk, the one before has been taken by the driver whole: the
// line has gone out, and sent() is told its text.

#include <QByteArray>
#include <QString>
#include <deque>
#include <functional>

#include "wire/SendJob.h"

class CommandQueue : public SendSource {
public:
    explicit CommandQueue(std::function<void(const QString &text)> sent) : sent_(std::move(sent)) {}

    // bytes: what goes on the wire; text: the line as the user sees it.
    void add(QByteArray bytes, QString text);
    // No line waits and none is on its way.
    bool idle() const { return waiting_.empty() && !current_; }

    qint64 total() const override { return total_; }
    bool next(SendChunk &chunk) override;

private:
    struct Line {
        QByteArray bytes;
        QString text;
    };
    std::function<void(const QString &)> sent_;
    std::deque<Line> waiting_;
    QString currentText_;
    bool current_ = false; // a line was handed out and not yet confirmed
    qint64 total_ = 0;     // bytes of every line added
};
