// SPDX-License-Identifier: MIT
#include "terminal/BoardRestore.h"

namespace tp = TerminalProtocol;

void BoardRestore::sent(const QString &line)
{
    for (const char *prefix : tp::modePrefixes()) {
        const QLatin1String mode(prefix);
        // A line that is only the prefix names no pin and is not recorded.
        if (!line.startsWith(mode) || line.size() == mode.size())
            continue;
        const QString pin = line.mid(mode.size());
        // The pin is the key: GPIO_OUT_A05 followed by GPIO_IN_PU_A05 leaves one entry, still at
        // its first place, holding the later command.
        for (PinMode &known : modes_)
            if (known.pin == pin) {
                known.command = line;
                return;
            }
        modes_.append({pin, line});
        return;
    }
    // Every line sent passes here (the cyclic reads too): the averaging
    // command is told by its form, no command made for the comparison.
    const QLatin1String averaging(tp::kAdcAveraging);
    // Exactly one digit below kAveragingCount must follow the prefix, so that a longer or
    // out-of-range line typed by hand does not replace the last valid choice.
    if (line.size() == averaging.size() + 1 && line.startsWith(averaging) && line.back() >= u'0' &&
        line.back() < QChar(u'0' + tp::kAveragingCount))
        averaging_ = line;
}

void BoardRestore::forget()
{
    modes_.clear();
    averaging_.clear();
}

QStringList BoardRestore::commands(const std::array<bool, tp::kChannelCount> &ticked) const
{
    QStringList out;
    for (const PinMode &mode : modes_)
        out << mode.command;
    if (!averaging_.isEmpty())
        out << averaging_;
    // The enables come from the caller's ticks, since sent() keeps no record of them.
    for (int i = 0; i < tp::kChannelCount; ++i)
        if (ticked[size_t(i)])
            out << QLatin1String(tp::kAdcEnable) + tp::channelCode(i);
    return out;
}
