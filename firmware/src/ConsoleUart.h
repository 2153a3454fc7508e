// SPDX-License-Identifier: MIT
#pragma once
// The board's serial line: USART1 on PA9 (TX) and PA10 (RX), 115200 baud,
// 8 data bits, no parity, 1 stop bit. Received bytes go from the interrupt
// into a ring; sending waits for the transmitter, a bounded time per byte.

#include <cstddef>
#include <cstdint>

namespace ConsoleUart {

constexpr std::uint32_t kBaud = 115200;
constexpr std::size_t kRingSize = 4096;

// apb2Hz: the clock the baud rate is divided from.
void start(std::uint32_t apb2Hz);

// Takes received bytes into buffer, up to max and at most through the first
// CR or LF, so that one call holds at most one line end. Returns the count.
std::size_t takeLine(char *buffer, std::size_t max);
// Bytes lost since the last call: the ring was full or the receiver overran.
std::uint32_t takeLost();

void write(const char *bytes, std::size_t size);
void write(const char *text);

// Sleeps until an interrupt, unless bytes are waiting.
void sleepUntilInput();

} // namespace ConsoleUart
