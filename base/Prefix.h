// SPDX-License-Identifier: MIT
#pragma once
// Whether a received line begins with a fixed prefix. The decoders ask this
// of every line they get, so it is compiled in place: a length test and the
// first byte settle most lines, where a call would first measure the prefix.

#include <QByteArrayView>
#include <cstring>

inline bool beginsWith(QByteArrayView text, QByteArrayView prefix)
{
    // Most lines differ from a prefix in their first byte.
    return prefix.isEmpty() || (text.size() >= prefix.size() && text[0] == prefix[0] &&
                                std::memcmp(text.data(), prefix.data(), size_t(prefix.size())) == 0);
}
