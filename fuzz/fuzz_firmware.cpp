// SPDX-License-Identifier: MIT
// The simulated board's firmware: arbitrary bytes as they come over the line
// (commands, AWL and BASIC uploads, BASIC programs that run), in pieces cut
// where the first input byte says, on a clock that moves 7 ms per piece. A
// running program gets a bounded number of slices, so a program that never
// ends ends the input.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "board/BoardClock.h"
#include "board/Firmware.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    ManualClock clock;
    Firmware firmware(clock.clock());
    for (qsizetype at = 0; at < input.size(); at += piece) {
        firmware.receive(input.mid(at, piece));
        clock.advance(7);
        if (firmware.busy())
            firmware.service();
    }
    for (int slice = 0; slice < 8 && firmware.busy(); ++slice)
        firmware.service();
    return 0;
}
