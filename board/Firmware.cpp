// SPDX-License-Identifier: MIT
#include "board/Firmware.h"

#include "board/FirmwareReplies.h"
#include "board/MemoryBudget.h"

using namespace firmwarereplies;

// The first line of HELP: the chip's build with real pins names itself.
#ifndef KESTREL_BOARD_TITLE
#define KESTREL_BOARD_TITLE "Kestrel demo board (simulated)"
#endif

// Which board answers VERSION: the chip's builds name their image, the
// program's hosts set theirs.
#ifndef KESTREL_BOARD_IDENTITY
#define KESTREL_BOARD_IDENTITY "Kestrel board core"
#endif
#ifndef KESTREL_BOARD_VERSION
// Used when the build passes no version. A build that defines it has to supply a quoted string,
// since versionLine() appends it as text.
#define KESTREL_BOARD_VERSION "unknown"
#endif

namespace {

// The command list, as HELP prints it.
const char *const kHelp[] = {
    KESTREL_BOARD_TITLE ", commands:",
    "  GPIO_OUT_<pin>       pin as output              (pin: A00 .. I15)",
    "  GPIO_IN_WO_<pin>     pin as input, no pull resistor",
    "  GPIO_IN_PU_<pin>     pin as input with pull-up",
    "  GPIO_IN_PD_<pin>     pin as input with pull-down",
    "  GPIO_HI_<pin>        output high",
    "  GPIO_LO_<pin>        output low",
    "  GPIO_RD_<pin>        read the level: GPIO_RD_<pin>=0 or =1 (user button on A00)",
    "  ADC_IN_<ch>          enable an ADC channel      (ch: A00 .. A07, B00, B01, C00 .. C05)",
    "  ADC_RD_<ch>          read a channel: ADC_RD_<ch>=0000 .. 4095",
    "  ADC_SET_MW_<n>       average 2^n samples per read (n = 0 .. 7)",
    "  VAR_INPUT .. END_AWL upload an AWL program (lines end with CR LF); it starts at once",
    "  SPS_STOP             stop the AWL program",
    "  SPS_START            start the AWL program again",
    "  <nr> <statement>     store a BASIC line; <nr> alone deletes it",
    "  LOAD [\"name\"]        enter a new BASIC program, END ends it",
    "  LIST                 list the BASIC program",
    "  NEW                  delete the BASIC program",
    "  RUN                  run it: REM PRINT LET FOR/NEXT GOTO GOSUB/RETURN IF/THEN CMD END",
    "  EXIT                 stop a running program",
    "  TERMINAL 1           console on COM-1",
    "  CMD 1                BASIC output to COM-1",
    "  PRINT, LET           BASIC statements, run at once",
    "  ECHO_ON / ECHO_OFF   send every received byte back (loopback)",
    "  HELP                 this list",
};

} // namespace

// Both banks get a copy of the same clock, so pins and ADC signals follow one time source; with a
// ManualClock the copies share its counter and move together. identity_ holds only the pointer, so
// a string given later to setIdentity() has to stay alive as long as the board uses it.
Firmware::Firmware(BoardClock clock) : identity_(KESTREL_BOARD_IDENTITY), gpio_(clock), adc_(clock) {}

QByteArray Firmware::versionLine() const
{
    // The identity is read at each call, the version is fixed at compile time. With the defaults
    // above the line reads "VERSION: Kestrel board core unknown".
    return QByteArray("VERSION: ") + identity_ + " " + KESTREL_BOARD_VERSION;
}

QList<QByteArray> Firmware::helpLines()
{
    QList<QByteArray> lines;
    for (const char *line : kHelp)
        lines << QByteArray(line);
    return lines;
}

// Built once, on the first call, and searched from the top by command(), where the first match
// wins. VAR can stand beside VAR_INPUT because both match exactly. The AWL section keywords ignore
// the output, as their answer waits for END_AWL. CMD, PRINT and LET put their keyword back in
// capitals before the argument. ECHO_OFF has no entry: line() handles it while the echo is on.
const QList<Firmware::Command> &Firmware::commands()
{
    using F = Firmware;
    using A = const QByteArray &;
    static const QList<Command> table = {
        {"GPIO_OUT_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.gpioMode(PinMode::Output, a, o); }},
        {"GPIO_IN_WO_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.gpioMode(PinMode::InputFloating, a, o); }},
        {"GPIO_IN_PU_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.gpioMode(PinMode::InputPullUp, a, o); }},
        {"GPIO_IN_PD_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.gpioMode(PinMode::InputPullDown, a, o); }},
        {"GPIO_HI_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.gpioSet(true, a, o); }},
        {"GPIO_LO_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.gpioSet(false, a, o); }},
        {"GPIO_RD_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.gpioRead(a, o); }},
        {"ADC_IN_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.adcEnable(a, o); }},
        {"ADC_RD_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.adcRead(a, o); }},
        {"ADC_SET_MW_", Match::Prefix, [](F &f, A a, QByteArray &o) { f.adcAveraging(a, o); }},
        {"VAR_INPUT", Match::Exact, [](F &f, A, QByteArray &) { f.awlBegin("VAR_INPUT"); }},
        {"VAR_OUTPUT", Match::Exact, [](F &f, A, QByteArray &) { f.awlBegin("VAR_OUTPUT"); }},
        {"VAR", Match::Exact, [](F &f, A, QByteArray &) { f.awlBegin("VAR"); }},
        {"AWL_START", Match::Exact, [](F &f, A, QByteArray &) { f.awlBegin("AWL_START"); }},
        {"SPS_STOP", Match::Exact, [](F &f, A, QByteArray &o) { f.plcStop(o); }},
        {"SPS_START", Match::Exact, [](F &f, A, QByteArray &o) { f.plcStart(o); }},
        {"RUN", Match::Exact, [](F &f, A, QByteArray &o) { f.basicRun(o); }},
        {"LIST", Match::Exact, [](F &f, A, QByteArray &o) { f.basicList(o); }},
        {"NEW", Match::Exact, [](F &f, A, QByteArray &o) { f.basicNew(o); }},
        {"EXIT", Match::Exact, [](F &f, A, QByteArray &o) { f.basicExit(o); }},
        {"LOAD", Match::Word, [](F &f, A a, QByteArray &o) { f.basicLoad(a, o); }},
        {"TERMINAL", Match::Word, [](F &f, A a, QByteArray &o) { f.terminal(a, o); }},
        {"CMD", Match::Word, [](F &f, A a, QByteArray &o) { f.basicDirect("CMD " + a, o); }},
        {"PRINT", Match::Word, [](F &f, A a, QByteArray &o) { f.basicDirect("PRINT " + a, o); }},
        {"LET", Match::Word, [](F &f, A a, QByteArray &o) { f.basicDirect("LET " + a, o); }},
        {"HELP", Match::Exact, [](F &f, A, QByteArray &o) { f.help(o); }},
        {"VERSION", Match::Exact, [](F &f, A, QByteArray &o) { f.version(o); }},
        {"ECHO_ON", Match::Exact, [](F &f, A, QByteArray &o) { f.echoOn(o); }},
    };
    return table;
}

// Input may be cut anywhere: pending_, overlong_ and lastWasCR_ carry the state from call to call.
// "HELP" and CR in one call and LF in the next still make one line.
QByteArray Firmware::receive(const QByteArray &bytes)
{
    QByteArray out;
    for (const char ch : bytes) {
        // Echoing comes before the line is handled, so the CR that ends ECHO_OFF is still sent
        // back, ahead of its OK.
        if (echo_)
            out += ch;
        // CR LF ends one line, not two.
        if (ch == '\n' && lastWasCR_) {
            // Clearing the flag limits the skip to one LF: CR LF LF ends a line and then an empty
            // one.
            lastWasCR_ = false;
            continue;
        }
        lastWasCR_ = ch == '\r';
        if (ch == '\r' || ch == '\n') {
            // The error waits for the line end, so a line that is too long gets one answer however
            // many bytes it has.
            if (overlong_)
                say(out, "ERROR: line longer than " + QByteArray::number(kMaxLineLength) + " characters");
            else
                line(pending_, out);
            pending_.clear();
            overlong_ = false;
            continue;
        }
        if (overlong_)
            continue;
        // A line of exactly 4096 characters is accepted. The 4097th drops what was collected, and
        // overlong_ makes the loop discard the rest up to the line end, so pending_ never grows
        // past the limit.
        if (pending_.size() >= kMaxLineLength) {
            overlong_ = true;
            pending_.clear();
            continue;
        }
        pending_ += ch;
    }
    return out;
}

QByteArray Firmware::service(int budget)
{
    QByteArray out;
    if (!basic_.running())
        return out;
    basic_.run(budget, out);
    // Reached only by the call in which the program ends, as later calls return at the first
    // check; the closing line is therefore sent once.
    if (!basic_.running())
        say(out, "[Standby-Mode]");
    return out;
}

// The order of the tests decides which mode owns a line: echo first, then an AWL upload, then
// LOAD, then the commands.
void Firmware::line(const QByteArray &text, QByteArray &out)
{
    const QByteArray t = text.trimmed();
    if (echo_) {
        if (t.toUpper() == "ECHO_OFF") {
            echo_ = false;
            say(out, "OK");
        }
        // Anything else is dropped here, because receive() has already sent its bytes back.
        return;
    }
    // Comes before the test for empty lines and passes the untrimmed text, so an upload receives
    // its lines as they were sent, blank ones included.
    if (capturingAwl_) {
        awlLine(text, out);
        return;
    }
    if (t.isEmpty())
        return;
    if (loading_)
        loadLine(t, out);
    else
        command(t, out);
}

void Firmware::command(const QByteArray &text, QByteArray &out)
{
    // Matching ignores case, but the original text is kept for BASIC, where capitals would alter
    // quoted strings.
    const QByteArray upper = text.toUpper();
    // Comment lines come with an AWL upload, before its first section.
    if (upper.startsWith("//"))
        return;
    // Numbered lines are stored before the table is searched, so a statement such as PRINT in them
    // is not run at once.
    if (BasicInterpreter::isProgramLine(text)) {
        basicStore(text, out);
        return;
    }
    for (const Command &c : commands()) {
        const int n = int(qstrlen(c.name));
        switch (c.match) {
        case Match::Prefix:
            if (upper.startsWith(c.name)) {
                // For "gpio_rd_a00" the name has 8 characters and the handler gets "A00". A bare
                // "GPIO_RD_" passes an empty argument, which the handler has to refuse.
                c.run(*this, upper.mid(n), out);
                return;
            }
            break;
        case Match::Exact:
            if (upper == c.name) {
                c.run(*this, {}, out);
                return;
            }
            break;
        case Match::Word:
            // Reading upper[n] stays in range: the text starts with the name but differs from it,
            // so it is longer. "PRINTER" does not match PRINT, as no blank follows the name.
            if (upper == c.name || (upper.startsWith(c.name) && upper[n] == ' ')) {
                c.run(*this, text.mid(n).trimmed(), out);
                return;
            }
            break;
        }
    }
    say(out, "ERROR: unknown command " + quoted(text) + " (HELP lists the commands)");
}

// GPIO

int Firmware::pinOrError(const QByteArray &code, QByteArray &out)
{
    // On failure the error line is already written, so callers just return on a negative result
    // and each command gives one answer. The reservation is asked only for a valid index.
    const int pin = GpioBank::pinIndex(code);
    if (pin < 0) {
        say(out, "ERROR: no pin " + quoted(code) + " (A00 .. I15)");
        return -1;
    }
    if (const char *owner = gpio_.reservedFor(pin)) {
        say(out, "ERROR: pin " + GpioBank::pinCode(pin) + " is reserved for " + owner);
        return -1;
    }
    return pin;
}

void Firmware::gpioMode(PinMode mode, const QByteArray &code, QByteArray &out)
{
    const int pin = pinOrError(code, out);
    if (pin < 0)
        return;
    gpio_.setMode(pin, mode);
    say(out, "OK");
}

void Firmware::gpioSet(bool high, const QByteArray &code, QByteArray &out)
{
    const int pin = pinOrError(code, out);
    if (pin < 0)
        return;
    // This sets the latch whatever the mode. GPIO_HI_ on an input answers OK too, and the level
    // shows once the pin becomes an output.
    gpio_.setOutput(pin, high);
    say(out, "OK");
}

void Firmware::gpioRead(const QByteArray &code, QByteArray &out)
{
    const int pin = pinOrError(code, out);
    if (pin < 0)
        return;
    // A scan right before the read lets an output driven by the AWL program reflect the inputs as
    // they are now, not as an earlier scan left them.
    if (plcRunning_)
        awl_.scan(gpio_);
    say(out, "GPIO_RD_" + GpioBank::pinCode(pin) + '=' + (gpio_.level(pin) ? '1' : '0'));
}

// ADC

int Firmware::channelOrError(const QByteArray &code, QByteArray &out)
{
    const int channel = AdcBank::channelIndex(code);
    if (channel < 0)
        say(out, "ERROR: no ADC channel " + quoted(code) + " (A00 .. A07, B00, B01, C00 .. C05)");
    return channel;
}

void Firmware::adcEnable(const QByteArray &code, QByteArray &out)
{
    const int channel = channelOrError(code, out);
    if (channel < 0)
        return;
    adc_.enable(channel);
    say(out, "OK");
}

void Firmware::adcRead(const QByteArray &code, QByteArray &out)
{
    const int channel = channelOrError(code, out);
    if (channel < 0)
        return;
    const QByteArray name = AdcBank::channelCode(channel);
    if (!adc_.enabled(channel)) {
        say(out, "ERROR: ADC channel " + name + " not enabled (ADC_IN_" + name + ")");
        return;
    }
    const int value = adc_.read(channel);
    // A negative value is the bank's sign that no conversion was finished, so it must not reach
    // the formatting below.
    if (value < 0) {
        say(out, "ERROR: ADC channel " + name + " did not convert in time");
        return;
    }
    // Padding keeps the answer at a fixed width: 57 is sent as "0057".
    say(out, "ADC_RD_" + name + '=' + QByteArray::number(value).rightJustified(4, '0'));
}

void Firmware::adcAveraging(const QByteArray &digit, QByteArray &out)
{
    // The size test comes first, so digit[0] is not touched for an empty argument, and "12" is
    // refused as a whole. "5" is passed on as 5, which means 32 samples per read.
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '0' + AdcBank::kMaxAveraging) {
        say(out, "ERROR: ADC_SET_MW_ takes one digit 0 .. 7, not " + quoted(digit));
        return;
    }
    adc_.setAveraging(digit[0] - '0');
    say(out, "OK");
}

void Firmware::terminal(const QByteArray &arg, QByteArray &out)
{
    // A bare TERMINAL arrives with an empty argument and gets this error as well. TERMINAL 1
    // changes nothing on the board and is only acknowledged.
    if (arg != "1") {
        say(out, "ERROR: the board has one terminal: TERMINAL 1 (COM-1)");
        return;
    }
    say(out, "OK");
}

void Firmware::echoOn(QByteArray &out)
{
    // Takes effect with the next byte, even within the same chunk; from then on line() accepts
    // nothing but ECHO_OFF.
    echo_ = true;
    say(out, "OK");
}

void Firmware::version(QByteArray &out) { say(out, versionLine()); }

void Firmware::help(QByteArray &out)
{
    // Prints the same array that helpLines() copies, so a command added to the table needs its
    // line only in kHelp.
    for (const char *line : kHelp)
        say(out, line);
}
