// SPDX-License-Identifier: MIT
#pragma once
// The command and answer vocabulary of the board firmware's "Terminal
// Library": pin codes, ADC channel codes, the command texts, the decoders of
// the two answers and the ADC scan step. Plain text in, text out; no widget
// and no port.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

#include "base/Intervals.h"

namespace TerminalProtocol {

// --- GPIO ---------------------------------------------------------------

constexpr int kPortCount = 9; // "Port-A" .. "Port-I (F429)"
constexpr int kBitCount = 16; // "BIT-0" .. "BIT-15"

// The items of the port and bit lists, in list order.
const std::array<const char *, kPortCount> &portItems();
QString bitItem(int bit);

// The pin code of list positions (port, bit): the port letter, then the bit
// as two digits. A position outside its table contributes nothing, so a
// missing selection gives a shorter code.
QString pinCode(int portPosition, int bitPosition);

// Command prefixes; the pin code follows.
inline const char *const kGpioLo = "GPIO_LO_";
inline const char *const kGpioHi = "GPIO_HI_";
inline const char *const kGpioRead = "GPIO_RD_";
// The mode radio buttons Mode_0 .. Mode_3, in order.
constexpr int kModeCount = 4;
const std::array<const char *, kModeCount> &modePrefixes();
const std::array<const char *, kModeCount> &modeCaptions();

// --- ADC ----------------------------------------------------------------

constexpr int kChannelCount = 16;

// "A00" .. "A07", "B00", "B01", "C00" .. "C05" for indexes 0..15; empty
// outside.
QString channelCode(int index);
// The check box caption: the code with a hyphen after its letter ("A-00").
QString channelCaption(int index);
// The index of a three-character code, written exactly or with its letter in
// lower case ("c05" is 15); -1 for a code not in the table.
int channelIndex(QByteArrayView code);

inline const char *const kAdcEnable = "ADC_IN_";
inline const char *const kAdcRead = "ADC_RD_";

// The averaging list ADC_MW and its command "ADC_SET_MW_<position>".
constexpr int kAveragingCount = 8;
const std::array<const char *, kAveragingCount> &averagingItems();
// The command that sets averaging position n: kAdcAveraging and one digit.
inline const char *const kAdcAveraging = "ADC_SET_MW_";
static_assert(kAveragingCount <= 10, "one digit names an averaging position");
// Empty for a position outside the list (nothing is sent).
QString averagingCommand(int position);

// One scan step: from index, the first checked channel after it in cyclic
// order 0..15, 0, ...; the channel at index itself is looked at last. With no
// channel checked the result is index again.
int searchNext(int index, const std::array<bool, kChannelCount> &checked);

// --- Intervals of GPIO_Time, Toggle_Time and ADC_Time -----------------

inline constexpr const Intervals::List &kIntervals = Intervals::kTerminal;
constexpr int kDefaultIntervalPosition = 1; // "100ms"

// --- Answers ------------------------------------------------------------

enum class Answer { None, Gpio, Adc };
// Which decoder a received line goes to: by its case-sensitive prefix at the
// first character, "GPIO_RD_" before "ADC_RD_". Length is not looked at here.
Answer answerKind(const QByteArray &line);

// The level character of a GPIO answer: the 13th character of a line of
// exactly 13 characters; nullopt for any other length.
std::optional<char> gpioLevel(const QByteArray &line);

struct AdcReading {
    int channel; // 0..15
    int value;   // the number itself, not limited to the bar's range
};
// An ADC answer of exactly 15 characters: code at 8..10, value text at
// 12..15 (counting from 1). The value is converted first and a text that is
// not a number throws KError with the conversion message, whatever the code.
// nullopt for another length or a code not in the channel table.
std::optional<AdcReading> decodeAdc(const QByteArray &line);

} // namespace TerminalProtocol
