// SPDX-License-Identifier: MIT
// The board's firmware on the STM32F405: the simulated board's core
// (board/Firmware) on USART1. Each line that arrives is answered; a running
// BASIC program goes on one statement at a time between the lines; with
// nothing to do the chip sleeps until the next byte.
//
// Built with KESTREL_FIRMWARE_REGISTERS the GPIO and ADC commands work on
// the chip's pins; without, on the same pin and channel models as the
// simulator on the PC, so the two answer alike.

#include <QByteArray>

#include "ChipClock.h"
#include "ConsoleUart.h"
#include "Restart.h"
#include "board/Firmware.h"

#ifdef KESTREL_FIRMWARE_REGISTERS
#include "AdcRegisters.h"
#include "PinRegisters.h"
#endif

namespace {

void send(const QByteArray &bytes) { ConsoleUart::write(bytes.constData(), std::size_t(bytes.size())); }

long long boardTime() { return ChipClock::milliseconds(); }

// Bytes taken from the line at a time: through the next line end, so that
// one call answers at most one line and the answer is sent before the next.
constexpr std::size_t kChunk = 256;

} // namespace

int main()
{
    ChipClock::start();
    ConsoleUart::start(ChipClock::apb2Hz());
    static Firmware firmware(boardTime);
#ifdef KESTREL_FIRMWARE_REGISTERS
    static PinRegisters pins;
    static AdcRegisters adc;
    firmware.gpio().attach(&pins);
    firmware.adc().attach(&adc);
#endif
    ConsoleUart::write(Restart::takeReport());

    char chunk[kChunk];
    for (;;) {
        const std::size_t n = ConsoleUart::takeLine(chunk, sizeof chunk);
        if (n > 0)
            send(firmware.receive(QByteArray(chunk, qsizetype(n))));
        if (const std::uint32_t lost = ConsoleUart::takeLost())
            send("ERROR: " + QByteArray::number(lost) + " received bytes lost (the line ran faster than the board)\r\n");
        if (firmware.busy())
            send(firmware.service(1));
        else if (n == 0)
            ConsoleUart::sleepUntilInput();
    }
}
