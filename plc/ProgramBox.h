// SPDX-License-Identifier: MIT
#pragma once
// The text of a multi-line text box as the console's 8-bit program text.
//
// The box keeps its text as a list of text blocks; the program text is those
// blocks as Latin-1 bytes joined by CR LF, so a box whose text ends with a
// line break has an empty last block. The blocks are read raw (no character
// of 0x00..0xFF is replaced on the way, not even the no-break space).

#include <QByteArray>

class QPlainTextEdit;

QByteArray boxText(const QPlainTextEdit &box);
// Replaces the box's text; CR LF, a lone CR and a lone LF each end a line.
void setBoxText(QPlainTextEdit &box, const QByteArray &text);
