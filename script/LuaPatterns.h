// SPDX-License-Identifier: MIT
#pragma once
// Whether a text is a well-formed Lua pattern, found before any line is
// matched: Lua itself says so only when a match reaches the bad part, which
// for a wait may be never (or only on the board that sends the one line).
// The rules are Lua 5.4's: a '%' needs a character after it, %b two, %f a
// set; a set ends with ']'; ')' closes an open capture; a back reference
// %1..%9 names a closed capture; at most 32 captures; every capture is closed.

#include <QByteArray>
#include <QString>

namespace luapatterns {
// Empty for a good pattern, else what is wrong, in Lua's words.
QString problem(const QByteArray &pattern);
} // namespace luapatterns
