// SPDX-License-Identifier: MIT
#pragma once
// Which sources of a cyclic read (the ADC channels, the GPIO pin) have gone
// quiet. Every request a cyclic read makes of a source counts; an answer
// from it clears the count. A source is stale once two of its requests in a
// row went without an answer before the next request: no answer for two of
// its intervals. It is fresh again with its next answer. Answers are not
// matched to requests (the board's answers are shown whenever they come);
// the counts only tell how long a shown value has gone without renewal.

#include <vector>

class StaleWatch {
public:
    static constexpr int kMissedLimit = 2;

    explicit StaleWatch(int sources) : pending_(size_t(sources), 0) {}

    // A request to source goes out now; true when this makes it stale.
    bool asked(int source)
    {
        if (!valid(source) || stale(source))
            return false; // (and the count stays bounded however long it lasts)
        return ++pending_[size_t(source)] == kMissedLimit + 1;
    }
    // An answer came from source; true when it was stale.
    bool answered(int source)
    {
        if (!valid(source))
            return false;
        const bool was = stale(source);
        pending_[size_t(source)] = 0;
        return was;
    }
    bool stale(int source) const { return valid(source) && pending_[size_t(source)] > kMissedLimit; }

private:
    bool valid(int source) const { return source >= 0 && size_t(source) < pending_.size(); }

    std::vector<int> pending_; // requests since the last answer
};
