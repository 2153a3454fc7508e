// SPDX-License-Identifier: MIT
#pragma once
// The program line model of the console's program box, on plain bytes.
//
// A program text is 8-bit (Latin-1, one byte per character) with its lines
// separated by CR LF. A text that ends with a line break has no further empty
// line after it, an empty text has no lines, and empty lines elsewhere are
// program lines of their own.

#include <QByteArray>
#include <QByteArrayList>

namespace ProgramLines {

// The program lines of a CR LF separated text, without their line breaks.
QByteArrayList split(const QByteArray &text);

// The text of a loaded file: CR LF, a lone CR and a lone LF each end a line
// and become CR LF; every other byte is kept as it is.
QByteArray fromFile(const QByteArray &bytes);

// Each line followed by CR LF (a program box filled line by line).
QByteArray joinTerminated(const QByteArrayList &lines);

} // namespace ProgramLines
