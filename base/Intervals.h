// SPDX-License-Identifier: MIT
#pragma once
// The intervals that the cyclic activities offer in their drop-down lists:
// one table of {text, ms}, shortest first. The file sender's list holds all
// of them; the terminal's lists (cyclic read, toggle, scan) those from 50 ms.

#include <iterator>
#include <optional>

namespace Intervals {

struct Choice {
    const char *text;
    int ms;
};

inline constexpr Choice kChoices[] = {{"10ms", 10},   {"20ms", 20},   {"25ms", 25},   {"50ms", 50}, {"100ms", 100},
                                      {"200ms", 200}, {"250ms", 250}, {"500ms", 500}, {"1s", 1000}};

// The items of one drop-down list, by position.
class List {
public:
    constexpr List(const Choice *first, const Choice *last) : first_(first), last_(last) {}
    constexpr const Choice *begin() const { return first_; }
    constexpr const Choice *end() const { return last_; }
    constexpr int size() const { return int(last_ - first_); }
    constexpr const Choice &operator[](int position) const { return first_[position]; }
    // The interval of a list position; nullopt outside the list.
    constexpr std::optional<int> ms(int position) const
    {
        if (position < 0 || position >= size())
            return std::nullopt;
        return first_[position].ms;
    }

private:
    const Choice *first_;
    const Choice *last_;
};

inline constexpr List kFileSender{std::begin(kChoices), std::end(kChoices)};
inline constexpr List kTerminal{std::begin(kChoices) + 3, std::end(kChoices)};

} // namespace Intervals
