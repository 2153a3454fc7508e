// SPDX-License-Identifier: MIT
#pragma once
// The standard baud rates the program offers ("COM-Settings", the command
// line), in the order of the list, and the rate it starts with. Any other
// positive rate is a user-defined one.

#include <QString>
#include <QStringList>
#include <iterator>

namespace StandardRates {

inline constexpr int kRates[] = {4800, 9600, 14400, 19200, 38400, 57600, 115200};
inline constexpr int kCount = int(std::size(kRates));
inline constexpr int kDefault = 115200;

// The rate's place in kRates; -1 for a rate that is not a standard one.
constexpr int positionOf(int rate)
{
    for (int i = 0; i < kCount; ++i)
        if (kRates[i] == rate)
            return i;
    return -1;
}
static_assert(positionOf(kDefault) >= 0, "the rate at start is a standard one");

// "4800, 9600, …, 115200" for a help text.
inline QString listed()
{
    QStringList rates;
    for (int rate : kRates)
        rates << QString::number(rate);
    return rates.join(QStringLiteral(", "));
}

} // namespace StandardRates
