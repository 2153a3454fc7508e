// SPDX-License-Identifier: MIT
#include "terminal/BoardRestore.h"

namespace tp = TerminalProtocol;

void BoardRestore::sent(const QString &line)
{
    for (const char *prefix : tp::modePrefixes()) {
        const QLatin1String mode(prefix);
        if (!line.startsWith(mode) || line.size() == mode.size())
            continue;
        const QString pin = line.mid(mode.size());
        for (PinMode &known : modes_)
            if (known.pin == pin) {
                known.command = line;
                return;
            }
        modes_.append({pin, line});
        return;
    }
    for (int n = 0; n < tp::kAveragingCount; ++n)
        if (line == tp::averagingCommand(n)) {
            averaging_ = line;
            return;
        }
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
    for (int i = 0; i < tp::kChannelCount; ++i)
        if (ticked[size_t(i)])
            out << QLatin1String(tp::kAdcEnable) + tp::channelCode(i);
    return out;
}
