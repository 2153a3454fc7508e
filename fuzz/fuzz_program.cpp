// SPDX-License-Identifier: MIT
// The console's program text: a loaded file's bytes become CR LF text, the
// text splits into program lines and joins again. A loaded text holds no lone
// CR or LF, its lines hold neither, and splitting, joining and splitting again
// gives the same lines.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "wire/ProgramLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray text = ProgramLines::fromFile(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool cr = text[i] == '\r', lf = text[i] == '\n';
        if ((cr && (i + 1 == text.size() || text[i + 1] != '\n')) || (lf && (i == 0 || text[i - 1] != '\r')))
            std::abort();
    }
    if (ProgramLines::fromFile(text) != text)
        std::abort();
    const QByteArrayList lines = ProgramLines::split(text);
    for (const QByteArray &line : lines)
        if (line.contains('\r') || line.contains('\n'))
            std::abort();
    if (ProgramLines::split(ProgramLines::joinTerminated(lines)) != lines)
        std::abort();
    ProgramLines::split(bytes); // any text, not only a loaded one
    return 0;
}
