// SPDX-License-Identifier: MIT
#pragma once
// How the firmware answers: a line of its reply, a quoted piece of what it
// was sent, a command line without its comment. Shared by the commands
// (Firmware.cpp) and the programs' commands (FirmwarePrograms.cpp).

#include <QByteArray>

namespace firmwarereplies {

inline void say(QByteArray &out, const QByteArray &line) { out += line + "\r\n"; }

inline QByteArray quoted(const QByteArray &text)
{
    constexpr int kShown = 40;
    return "'" + (text.size() > kShown ? text.left(kShown) + "..." : text) + "'";
}

inline QByteArray withoutComment(const QByteArray &line)
{
    const int at = line.indexOf("//");
    return (at < 0 ? line : line.left(at)).simplified();
}

} // namespace firmwarereplies
