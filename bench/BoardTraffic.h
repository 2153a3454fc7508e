// SPDX-License-Identifier: MIT
#pragma once
// Received data as a busy board sends it: ADC and GPIO answers, CR-ended,
// about 60:40, from a fixed seed (the mix of ../shared/bench/rx_flood.py).

#include <QByteArray>
#include <random>

inline QByteArray boardTraffic(qsizetype size)
{
    static const char *const adc[] = {"A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07",
                                      "B00", "B01", "C00", "C01", "C02", "C03", "C04", "C05"};
    std::mt19937 rnd(1);
    QByteArray out;
    out.reserve(size + 32);
    char line[32];
    while (out.size() < size) {
        int n;
        if (rnd() % 10 < 6)
            n = std::snprintf(line, sizeof line, "ADC_RD_%s:%04u\r", adc[rnd() % 16], unsigned(rnd() % 4096));
        else
            n = std::snprintf(line, sizeof line, "GPIO_RD_%c%02u:%u\r", char('A' + rnd() % 9), unsigned(rnd() % 16),
                              unsigned(rnd() % 2));
        out.append(line, n);
    }
    return out;
}
