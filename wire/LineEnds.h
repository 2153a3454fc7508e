// SPDX-License-Identifier: MIT
#pragma once
// The line ends a user can choose on "Debug": which received bytes end a
// line (CR at start; LF for boards that end their lines with LF alone; CR or
// LF, where CR LF ends one line, as the empty line between them is never
// reported), and what a sent command line ends with (CR at start, LF, or
// CR LF). The list items are in the order of the enumerations.

#include <QByteArray>
#include <QStringList>

enum class RxLineEnd { Cr, Lf, CrOrLf };
enum class TxLineEnd { Cr, Lf, CrLf };

// Which received bytes end a line; the line assembler asks it.
class RxLineEndRule {
public:
    RxLineEndRule() = default;
    explicit RxLineEndRule(RxLineEnd end)
        : cr_(end == RxLineEnd::Cr || end == RxLineEnd::CrOrLf), lf_(end == RxLineEnd::Lf || end == RxLineEnd::CrOrLf)
    {
    }
    bool ends(unsigned char b) const { return (b == 0x0D && cr_) || (b == 0x0A && lf_); }

private:
    bool cr_ = true;
    bool lf_ = false;
};

namespace LineEnds {

// "CR", "LF", "CR oder LF".
QStringList rxItems();
// "CR", "LF", "CR LF".
QStringList txItems();
// The bytes that end a received line, in hexadecimal ("0D", "0A", "0D/0A").
QString rxHex(RxLineEnd end);
// The bytes that end a sent command line.
QByteArray txBytes(TxLineEnd end);
// A list position as a line end; a position outside the list gives the
// default, CR.
RxLineEnd rxAt(int position);
TxLineEnd txAt(int position);

} // namespace LineEnds
