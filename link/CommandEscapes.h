// SPDX-License-Identifier: MIT
#pragma once
// Escapes in a command line ("\x-Escapes" on "Debug"): \r, \n, \t, \\ and
// \xNN (two hexadecimal digits) stand for the byte they name, so that any
// byte can be sent from the command field. Any other backslash is a bad
// escape, and the line is not sent.

#include <QString>

namespace CommandEscapes {

struct Decoded {
    QString text;    // one character per byte (Latin-1), as the line is sent
    QString problem; // why the line cannot be sent; empty when it can
    bool ok() const { return problem.isEmpty(); }
};

Decoded decode(const QString &typed);

} // namespace CommandEscapes
