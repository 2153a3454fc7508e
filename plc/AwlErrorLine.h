// SPDX-License-Identifier: MIT
#pragma once
// Where an AWL error the board reports stands in the program box. The board
// counts the lines of a program from the one that starts it (VAR_INPUT,
// VAR_OUTPUT, VAR or AWL_START), as "AWL ERROR line <n>: …"; the box counts
// from its first line, and may hold lines before the start.

#include <QByteArray>
#include <QByteArrayList>
#include <optional>

namespace AwlErrorLine {

// The line of the box (1 for the first) an answer of the board names, for
// the program lines the box holds; none when the answer names no line or a
// line the box does not have.
std::optional<int> boxLine(const QByteArrayList &programLines, const QByteArray &answer);
// What the answer says after its line number ("unknown instruction: 'X'").
QByteArray what(const QByteArray &answer);

} // namespace AwlErrorLine
