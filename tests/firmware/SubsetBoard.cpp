// SPDX-License-Identifier: MIT
// subset-board: the board's core built against firmware/qt-subset/, as the
// chip's build compiles it, on the PC and without Qt. Reads steps from
// standard input and writes each step's answer to standard output, both as
// records of a 4-byte length (most significant byte first) and the bytes.
// The board's time moves as StepRules says.

#include <QByteArray>
#include <cstdio>
#include <cstdlib>

#include "StepRules.h"
#include "board/BoardClock.h"
#include "board/Firmware.h"

namespace kestrel_qt {
void qBadAlloc()
{
    std::fputs("subset-board: out of memory\n", stderr);
    std::abort();
}
} // namespace kestrel_qt

namespace {
bool readExactly(char *to, std::size_t n) { return std::fread(to, 1, n, stdin) == n; }

void writeRecord(const QByteArray &bytes)
{
    const auto n = static_cast<unsigned long>(bytes.size());
    const unsigned char header[4] = {static_cast<unsigned char>(n >> 24), static_cast<unsigned char>(n >> 16),
                                     static_cast<unsigned char>(n >> 8), static_cast<unsigned char>(n)};
    std::fwrite(header, 1, 4, stdout);
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    std::fflush(stdout);
}
} // namespace

int main()
{
    ManualClock clock;
    Firmware firmware(clock.clock());
    for (;;) {
        unsigned char header[4];
        if (!readExactly(reinterpret_cast<char *>(header), 4))
            return 0;
        const std::size_t n = (std::size_t(header[0]) << 24) | (std::size_t(header[1]) << 16) |
                              (std::size_t(header[2]) << 8) | header[3];
        QByteArray step(qsizetype(n), '\0');
        if (n > 0 && !readExactly(step.data(), n))
            return 1;
        clock.advance(StepRules::kStepMs);
        QByteArray answer = firmware.receive(step);
        for (int slice = 0; slice < StepRules::kMaxSlices && firmware.busy(); ++slice)
            answer += firmware.service();
        writeRecord(answer);
    }
}
