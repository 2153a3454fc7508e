// SPDX-License-Identifier: MIT
#include "terminal/TerminalProtocol.h"

#include "base/IntConv.h"
#include "base/KError.h"
#include "base/Prefix.h"

namespace TerminalProtocol {

namespace {
// The extra element takes the literal's terminating null.
constexpr char kPortLetters[kPortCount + 1] = "ABCDEFGHI";

// A code's place here is the channel index used throughout, by the page's rows, the scan and the
// restore commands. Reordering the table renumbers the channels.
constexpr std::array<const char *, kChannelCount> kChannelCodes = {
    "A00", "A01", "A02", "A03", "A04", "A05", "A06", "A07",
    "B00", "B01", "C00", "C01", "C02", "C03", "C04", "C05"};

// Answer layout, positions counted from 0.
constexpr int kGpioAnswerLength = 13;
// Seven characters, three of code, one between and four of value: 7 + 3 + 1 + 4 = 15.
constexpr int kAdcAnswerLength = 15;
constexpr int kAdcCodeAt = 7, kAdcCodeLength = 3;
constexpr int kAdcValueAt = 11, kAdcValueLength = 4;

// Each code's index by its letter and two digits, made from the table above:
// every answer's code is looked up here.
struct CodeIndex {
    // One slot for each letter with two digits: B01 falls at 1 * 100 + 0 * 10 + 1 = 101, which
    // holds 9.
    std::array<qint8, 26 * 100> at{};
    static constexpr int slot(char letter, char tens, char ones) { return (letter - 'A') * 100 + (tens - '0') * 10 + (ones - '0'); }
    constexpr CodeIndex()
    {
        // Marks every code as unknown before the table's own are entered; left at zero, A08 would
        // pass for channel 0.
        for (qint8 &i : at)
            i = -1;
        for (int i = 0; i < kChannelCount; ++i) {
            const char *code = kChannelCodes[size_t(i)];
            at[size_t(slot(code[0], code[1], code[2]))] = qint8(i);
        }
    }
};
// Built by the compiler, so a table code whose slot lies outside the array stops the build.
constexpr CodeIndex kCodeIndex;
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
    // Padded to two digits: port position 1 and bit 5 give B05. A position out of range drops only
    // its own part of the code.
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

int channelIndex(QByteArrayView code)
{
    if (code.size() != 3)
        return -1;
    // The letter may come in upper or lower case; the digits must match.
    const char letter = code[0] >= 'a' && code[0] <= 'z' ? char(code[0] - 'a' + 'A') : code[0];
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // slot() checks nothing itself, so these tests keep the index inside the table: the highest
    // code, Z99, gives 25 * 100 + 99 = 2599, the last slot.
    if (letter < 'A' || letter > 'Z' || !digit(code[1]) || !digit(code[2]))
        return -1;
    return kCodeIndex.at[size_t(CodeIndex::slot(letter, code[1], code[2]))];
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
    return QLatin1String(kAdcAveraging) + QString::number(position);
}

// Steps to the next ticked channel, wrapping after 15. From 14 with 0 and 14 ticked it passes 15,
// finds 0 and stays there for the remaining passes. Sixteen steps make a full circle, so a single
// ticked channel finds itself again. With none ticked a valid index comes back unchanged, and the
// caller must check the result.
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
    if (beginsWith(line, kGpioRead))
        return Answer::Gpio;
    if (beginsWith(line, kAdcRead))
        return Answer::Adc;
    return Answer::None;
}

std::optional<char> gpioLevel(const QByteArray &line)
{
    if (line.size() != kGpioAnswerLength)
        return std::nullopt;
    // The last character is passed on as it is, whether or not it is a digit.
    return line.at(kGpioAnswerLength - 1);
}

// A wrong length or an unknown code gives no reading, while a value that is not a number throws.
// The line's prefix is not examined here; answerKind() tells the kinds apart.
std::optional<AdcReading> decodeAdc(const QByteArray &line)
{
    // The fixed positions below rely on this length: the value's four characters end exactly at
    // the line's end.
    if (line.size() != kAdcAnswerLength)
        return std::nullopt;
    // Converted before the code is looked up: a bad number fails for any code.
    const char *valueText = line.constData() + kAdcValueAt;
    const std::optional<int> value = tryStrToInt(valueText, kAdcValueLength);
    if (!value)
        raise(notAnIntegerMessage(QString::fromLatin1(valueText, kAdcValueLength)));
    const int channel = channelIndex(QByteArrayView(line.constData() + kAdcCodeAt, kAdcCodeLength));
    if (channel < 0)
        return std::nullopt;
    return AdcReading{channel, *value};
}

} // namespace TerminalProtocol
