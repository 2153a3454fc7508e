// SPDX-License-Identifier: MIT
#pragma once
// Integer conversion of typed numbers (baud rate, end bytes) and of received
// values: optional leading blanks, an optional "+" or "-", then decimal
// digits, or hexadecimal digits of either case after "$", "x", "X", "0x" or
// "0X"; nothing may follow. A decimal value must fit a signed 32-bit integer;
// a hexadecimal one may have up to eight digits, whose 32-bit pattern is taken
// as signed. Anything else fails with "'<text>' ist kein gültiger Integerwert".

#include <QString>
#include <optional>

// The conversion without failure: nullopt where StrToInt throws.
std::optional<int> tryStrToInt(const QString &text);
// Same, over Latin-1 bytes (for received answers).
std::optional<int> tryStrToInt(const char *text, int size);

// Throws KError with the conversion message.
int StrToInt(const QString &text);

QString notAnIntegerMessage(const QString &text);
