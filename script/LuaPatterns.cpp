// SPDX-License-Identifier: MIT
#include "script/LuaPatterns.h"

#include <vector>

namespace {
// Reads a Lua pattern once from left to right and returns the first fault found, without matching
// anything. One flag per pushed capture, in the order of opening, tells whether it has been
// closed; the back reference check and the final check for unclosed captures read the same flags.
constexpr int kMaxCaptures = 32; // LUA_MAXCAPTURES
} // namespace

QString luapatterns::problem(const QByteArray &pattern)
{
    const char *p = pattern.constData();
    const char *const end = p + pattern.size();
    std::vector<bool> closed; // per capture
    // A set: p is just after '['; returns the position after its ']'.
    auto setEnd = [&](const char *q) -> const char * {
        if (q < end && *q == '^')
            ++q;
        // The first character is taken before ']' is looked for: "[]]" is a set holding ']', while
        // "[]" has no end.
        do {
            if (q >= end)
                return nullptr;
            const char c = *q++;
            // An escaped character cannot end the set: in "[%]]" the second ']' does.
            if (c == '%' && q < end)
                ++q;
        } while (q >= end || *q != ']');
        return q + 1;
    };
    while (p < end) {
        const char c = *p++;
        if (c == '(') {
            if (p < end && *p == ')') { // a position capture
                ++p;
                continue;
            }
            if (int(closed.size()) >= kMaxCaptures)
                return QStringLiteral("too many captures");
            closed.push_back(false);
        } else if (c == ')') {
            // Finds the innermost capture still open: in "((a)b)" the first ')' closes capture 2,
            // the second passes over it and closes capture 1.
            int open = int(closed.size()) - 1;
            while (open >= 0 && closed[size_t(open)])
                --open;
            if (open < 0)
                return QStringLiteral("invalid pattern capture");
            closed[size_t(open)] = true;
        } else if (c == '%') {
            if (p >= end)
                return QStringLiteral("malformed pattern (ends with '%')");
            const char e = *p++;
            if (e == 'b') {
                if (end - p < 2)
                    return QStringLiteral("malformed pattern (missing arguments to '%b')");
                // The two delimiters are skipped unread, so the brackets of "%b()" do not count as
                // a capture.
                p += 2;
            } else if (e == 'f') {
                if (p >= end || *p != '[')
                    return QStringLiteral("missing '[' after '%f' in pattern");
                p = setEnd(p + 1);
                if (!p)
                    return QStringLiteral("malformed pattern (missing ']')");
            } else if (e >= '0' && e <= '9') {
                // %1 becomes index 0 and %0 becomes -1, which is refused. "(a%1)" is refused too,
                // as capture 1 is still open there.
                const int n = e - '1';
                if (n < 0 || n >= int(closed.size()) || !closed[size_t(n)])
                    return QStringLiteral("invalid capture index %") + QString::number(n + 1);
            }
        } else if (c == '[') {
            p = setEnd(p);
            if (!p)
                return QStringLiteral("malformed pattern (missing ']')");
        }
    }
    for (const bool done : closed)
        if (!done)
            return QStringLiteral("unfinished capture");
    return {};
}
