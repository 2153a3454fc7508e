// SPDX-License-Identifier: MIT
#include "terminal/TerminalProtocol.h"

#include "base/IntConv.h"
#include "base/KError.h"

namespace TerminalProtocol {

namespace {
constexpr char kPortLetters[kPortCount + 1] = "ABCDEFGHI";

constexpr std::array<const char *, kChannelCount> kChannelCodes = {
    "A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07",
    "B00", "B01", "C00", "C01", "C02", "C03", "C04", "C05"};

// Answer layout, positions counted from 0.
constexpr int kGpioAnswerLength = 13;
constexpr int kAdcAnswerLength = 15;
constexpr int kAdcCodeAt = 7, kAdcCodeLength = 3;
constexpr int kAdcValueAt = 11, kAdcValueLength = 4;
} // namespace

const std::array<const char *, kPortCount> &portItems()
{
    static const std::array<const char *, kPortCount> items = {
        "Port-A", "Port-B", "Port-C", "Port-D", "Port-E", "Port-F", "Port-G (F429)", "Port-H (F429)", "Port-I (F429)"};
    return items;
}

QString bitItem(int bit) { return QStringLiteral("BIT-%1").arg(bit); }

QString pinCode(int portPosition, int bitPosition)
{
    QString code;
    if (portPosition >= 0 && portPosition < kPortCount)
        code += QLatin1Char(kPortLetters[portPosition]);
    if (bitPosition >= 0 && bitPosition < kBitCount)
        code += QStringLiteral("%1").arg(bitPosition, 2, 10, QLatin1Char('0'));
    return code;
}

const std::array<const char *, kModeCount> &modePrefixes()
{
    static const std::array<const char *, kModeCount> prefixes = {"GPIO_OUT_", "GPIO_IN_WO_", "GPIO_IN_PU_",
                                                                  "GPIO_IN_PD_"};
    return prefixes;
}

const std::array<const char *, kModeCount> &modeCaptions()
{
    static const std::array<const char *, kModeCount> captions = {"Digital-OUT", "Digital-IN (none)",
                                                                  "Digital-IN (Pull-Up)", "Digital-IN (Pull-Down)"};
    return captions;
}

QString channelCode(int index)
{
    if (index < 0 || index >= kChannelCount)
        return {};
    return QLatin1String(kChannelCodes[size_t(index)]);
}

QString channelCaption(int index)
{
    const QString code = channelCode(index);
    if (code.isEmpty())
        return {};
    return code.left(1) + QLatin1Char('-') + code.mid(1);
}

int channelIndex(const QByteArray &code)
{
    if (code.size() != 3)
        return -1;
    // The letter may come in upper or lower case; the digits must match.
    const char letter = code[0] >= 'a' && code[0] <= 'z' ? char(code[0] - 'a' + 'A') : code[0];
    for (int i = 0; i < kChannelCount; ++i) {
        const char *exact = kChannelCodes[size_t(i)];
        if (letter == exact[0] && code[1] == exact[1] && code[2] == exact[2])
            return i;
    }
    return -1;
}

const std::array<const char *, kAveragingCount> &averagingItems()
{
    static const std::array<const char *, kAveragingCount> items = {"keine", "2", "4", "8", "16", "32", "64", "128"};
    return items;
}

QString averagingCommand(int position)
{
    if (position < 0 || position >= kAveragingCount)
        return {};
    return QStringLiteral("ADC_SET_MW_%1").arg(position);
}

int searchNext(int index, const std::array<bool, kChannelCount> &checked)
{
    bool found = false;
    for (int pass = 0; pass < kChannelCount; ++pass) {
        if (!found) {
            ++index;
            if (index > kChannelCount - 1)
                index = 0;
        }
        if (index >= 0 && checked[size_t(index)])
            found = true;
    }
    return index;
}


Answer answerKind(const QByteArray &line)
{
    if (line.startsWith(kGpioRead))
        return Answer::Gpio;
    if (line.startsWith(kAdcRead))
        return Answer::Adc;
    return Answer::None;
}

std::optional<char> gpioLevel(const QByteArray &line)
{
    if (line.size() != kGpioAnswerLength)
        return std::nullopt;
    return line.at(kGpioAnswerLength - 1);
}

std::optional<AdcReading> decodeAdc(const QByteArray &line)
{
    if (line.size() != kAdcAnswerLength)
        return std::nullopt;
    // Converted before the code is looked up: a bad number fails for any code.
    const char *valueText = line.constData() + kAdcValueAt;
    const std::optional<int> value = tryStrToInt(valueText, kAdcValueLength);
    if (!value)
        raise(notAnIntegerMessage(QString::fromLatin1(valueText, kAdcValueLength)));
    const int channel = channelIndex(QByteArray::fromRawData(line.constData() + kAdcCodeAt, kAdcCodeLength));
    if (channel < 0)
        return std::nullopt;
    return AdcReading{channel, *value};
}

} // namespace TerminalProtocol
