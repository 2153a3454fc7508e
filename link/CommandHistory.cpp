// SPDX-License-Identifier: MIT
#include "link/CommandHistory.h"

#include <algorithm>

// Keeps the sent commands oldest first and walks them by a position counted back from the newest,
// -1 meaning no walk. older() saves the field's text as the draft on its first step; newer() hands
// it back at the end.
void CommandHistory::add(const QString &command)
{
    endWalk();
    if (command.isEmpty() || (!entries_.isEmpty() && entries_.last() == command))
        return;
    entries_.append(command);
    if (entries_.size() > kMaxEntries)
        entries_.removeFirst();
}

std::optional<QString> CommandHistory::older(const QString &current)
{
    int next = position_ + 1;
    if (position_ < 0 && !entries_.isEmpty() && newestFirst(0) == current)
        next = 1;
    if (next >= entries_.size())
        return std::nullopt;
    if (position_ < 0)
        draft_ = current;
    position_ = next;
    return newestFirst(position_);
}

std::optional<QString> CommandHistory::newer()
{
    if (position_ < 0)
        return std::nullopt;
    --position_;
    // An entry 0 equal to the draft is passed over as on the way up: from position 1, one Down
    // returns the draft.
    if (position_ < 0 || (position_ == 0 && newestFirst(0) == draft_)) {
        position_ = -1;
        return draft_;
    }
    return newestFirst(position_);
}

QStringList CommandHistory::entries() const
{
    QStringList newest = entries_;
    std::reverse(newest.begin(), newest.end());
    return newest;
}
