// SPDX-License-Identifier: MIT
// The integer conversion of typed numbers and received values: arbitrary
// bytes as Latin-1 text. Both entry points must agree, StrToInt must fail
// exactly where the conversion gives nothing, and a value must come back from
// its own decimal text.

#include <QString>
#include <cstdint>
#include <cstdlib>

#include "base/IntConv.h"
#include "base/KError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *text = reinterpret_cast<const char *>(data);
    const std::optional<int> fromBytes = tryStrToInt(text, int(size));
    const QString latin1 = QString::fromLatin1(text, qsizetype(size));
    const std::optional<int> fromText = tryStrToInt(latin1);
    if (fromBytes != fromText)
        std::abort();
    bool threw = false;
    try {
        if (StrToInt(latin1) != fromText.value_or(0))
            std::abort();
    } catch (const KError &e) {
        threw = true;
        if (e.message() != notAnIntegerMessage(latin1))
            std::abort();
    }
    if (threw == fromText.has_value())
        std::abort();
    if (fromText && tryStrToInt(QString::number(*fromText)) != fromText)
        std::abort();
    return 0;
}
