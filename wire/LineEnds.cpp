// SPDX-License-Identifier: MIT
#include "wire/LineEnds.h"

namespace LineEnds {

QStringList rxItems() { return {QStringLiteral("CR"), QStringLiteral("LF"), QStringLiteral("CR oder LF")}; }

QString rxHex(RxLineEnd end)
{
    switch (end) {
    case RxLineEnd::Cr: return QStringLiteral("0D");
    case RxLineEnd::Lf: return QStringLiteral("0A");
    case RxLineEnd::CrOrLf: return QStringLiteral("0D/0A");
    }
    return QStringLiteral("0D");
}

QStringList txItems() { return {QStringLiteral("CR"), QStringLiteral("LF"), QStringLiteral("CR LF")}; }

QByteArray txBytes(TxLineEnd end)
{
    switch (end) {
    case TxLineEnd::Lf:
        return QByteArrayLiteral("\n");
    case TxLineEnd::CrLf:
        return QByteArrayLiteral("\r\n");
    case TxLineEnd::Cr:
        break;
    }
    return QByteArrayLiteral("\r");
}

RxLineEnd rxAt(int position)
{
    return position == 1 ? RxLineEnd::Lf : position == 2 ? RxLineEnd::CrOrLf : RxLineEnd::Cr;
}

TxLineEnd txAt(int position)
{
    return position == 1 ? TxLineEnd::Lf : position == 2 ? TxLineEnd::CrLf : TxLineEnd::Cr;
}

} // namespace LineEnds
