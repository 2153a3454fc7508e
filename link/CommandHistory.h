// SPDX-License-Identifier: MIT
#pragma once
// The commands sent from the "Debug" tab's command field in this run, for
// walking back with Up and forward with Down: newest first, the same command
// twice in a row kept once, at most kMaxEntries. Down past the newest gives
// back the text that was in the field before the walk began.

#include <QString>
#include <QStringList>
#include <optional>

class CommandHistory {
public:
    static constexpr int kMaxEntries = 200;

    // A command was sent; ends a walk.
    void add(const QString &command);
    // Up: the next older command for a field that holds current, or nothing
    // when there is none (the field keeps its text). The first step of a walk
    // passes over a newest entry equal to current, which the field shows
    // already.
    std::optional<QString> older(const QString &current);
    // Down: the next newer command, the text from before the walk after the
    // newest, or nothing when no walk is under way.
    std::optional<QString> newer();
    // The user edited the field: the next Up starts a new walk from its text.
    void endWalk() { position_ = -1; }

    // Newest first.
    QStringList entries() const;

private:
    QString newestFirst(int position) const { return entries_[entries_.size() - 1 - position]; }

    QStringList entries_; // oldest first
    int position_ = -1;   // steps back from the newest while walking, -1 otherwise
    QString draft_;       // the field's text when the walk began
};
