// SPDX-License-Identifier: MIT
#include "board/Firmware.h"

#include "board/MemoryBudget.h"

// The first line of HELP: the chip's build with real pins names itself.
#ifndef KESTREL_BOARD_TITLE
#define KESTREL_BOARD_TITLE "Kestrel demo board (simulated)"
#endif

namespace {

void say(QByteArray &out, const QByteArray &line) { out += line + "\r\n"; }

QByteArray quoted(const QByteArray &text)
{
    constexpr int kShown = 40;
    return "'" + (text.size() > kShown ? text.left(kShown) + "..." : text) + "'";
}

QByteArray withoutComment(const QByteArray &line)
{
    const int at = line.indexOf("//");
    return (at < 0 ? line : line.left(at)).simplified();
}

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

Firmware::Firmware(BoardClock clock) : gpio_(clock), adc_(clock) {}

QList<QByteArray> Firmware::helpLines()
{
    QList<QByteArray> lines;
    for (const char *line : kHelp)
        lines << QByteArray(line);
    return lines;
}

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
        {"ECHO_ON", Match::Exact, [](F &f, A, QByteArray &o) { f.echoOn(o); }},
    };
    return table;
}

QByteArray Firmware::receive(const QByteArray &bytes)
{
    QByteArray out;
    for (const char ch : bytes) {
        if (echo_)
            out += ch;
        // CR LF ends one line, not two.
        if (ch == '\n' && lastWasCR_) {
            lastWasCR_ = false;
            continue;
        }
        lastWasCR_ = ch == '\r';
        if (ch == '\r' || ch == '\n') {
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
    if (!basic_.running())
        say(out, "[Standby-Mode]");
    return out;
}

void Firmware::line(const QByteArray &text, QByteArray &out)
{
    const QByteArray t = text.trimmed();
    if (echo_) {
        if (t.toUpper() == "ECHO_OFF") {
            echo_ = false;
            say(out, "OK");
        }
        return;
    }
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
    const QByteArray upper = text.toUpper();
    // Comment lines come with an AWL upload, before its first section.
    if (upper.startsWith("//"))
        return;
    if (BasicInterpreter::isProgramLine(text)) {
        basicStore(text, out);
        return;
    }
    for (const Command &c : commands()) {
        const int n = int(qstrlen(c.name));
        switch (c.match) {
        case Match::Prefix:
            if (upper.startsWith(c.name)) {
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
    gpio_.setOutput(pin, high);
    say(out, "OK");
}

void Firmware::gpioRead(const QByteArray &code, QByteArray &out)
{
    const int pin = pinOrError(code, out);
    if (pin < 0)
        return;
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
    if (value < 0) {
        say(out, "ERROR: ADC channel " + name + " did not convert in time");
        return;
    }
    say(out, "ADC_RD_" + name + '=' + QByteArray::number(value).rightJustified(4, '0'));
}

void Firmware::adcAveraging(const QByteArray &digit, QByteArray &out)
{
    if (digit.size() != 1 || digit[0] < '0' || digit[0] > '0' + AdcBank::kMaxAveraging) {
        say(out, "ERROR: ADC_SET_MW_ takes one digit 0 .. 7, not " + quoted(digit));
        return;
    }
    adc_.setAveraging(digit[0] - '0');
    say(out, "OK");
}

// PLC

void Firmware::awlBegin(const QByteArray &text)
{
    // A new program replaces the running one.
    if (plcRunning_)
        awl_.stop(gpio_);
    plcRunning_ = false;
    plcLoaded_ = false;
    // The old program cannot be started again: its memory goes to the new one.
    awl_.clear();
    capturingAwl_ = true;
    awlText_ = {text};
    awlBytes_ = MemoryBudget::cost(int(text.size()));
}

void Firmware::awlLine(const QByteArray &text, QByteArray &out)
{
    const QByteArray upper = withoutComment(text.toUpper());
    if (upper == "SPS_STOP") {
        capturingAwl_ = false;
        awlText_.clear();
        say(out, "SPS_OFFLINE");
        return;
    }
    awlBytes_ += MemoryBudget::cost(int(text.size()));
    if (awlBytes_ > MemoryBudget::kAwlBytes) {
        capturingAwl_ = false;
        awlText_.clear();
        say(out, "AWL ERROR: program larger than " + QByteArray::number(MemoryBudget::kAwlBytes) + " bytes");
        say(out, "SPS_OFFLINE");
        return;
    }
    awlText_.append(text);
    if (upper != "END_AWL")
        return;
    capturingAwl_ = false;
    QByteArray error;
    const bool ok = awl_.compile(awlText_, &error);
    awlText_.clear();
    if (!ok || !pinsFree(&error)) {
        say(out, (ok ? "AWL ERROR: " : "AWL ERROR ") + error);
        say(out, "SPS_OFFLINE");
        return;
    }
    plcLoaded_ = true;
    say(out, "AWL OK: " + QByteArray::number(awl_.instructionCount()) + " instructions");
    plcStart(out);
}

bool Firmware::pinsFree(QByteArray *error)
{
    for (const int pin : awl_.pins())
        if (const char *owner = gpio_.reservedFor(pin)) {
            *error = "pin P" + GpioBank::pinCode(pin).left(1) + QByteArray::number(pin % GpioBank::kBitsPerPort) +
                     " is reserved for " + owner;
            awl_.clear();
            return false;
        }
    return true;
}

void Firmware::plcStop(QByteArray &out)
{
    if (plcRunning_)
        awl_.stop(gpio_);
    plcRunning_ = false;
    say(out, "SPS_OFFLINE");
}

void Firmware::plcStart(QByteArray &out)
{
    if (!plcLoaded_) {
        say(out, "ERROR: no AWL program loaded");
        return;
    }
    awl_.start(gpio_);
    awl_.scan(gpio_);
    plcRunning_ = true;
    say(out, "SPS_AKTIV");
}

// BASIC

bool Firmware::refuseWhileRunning(QByteArray &out)
{
    if (!basic_.running())
        return false;
    say(out, "ERROR: program running (EXIT stops it)");
    return true;
}

void Firmware::basicRun(QByteArray &out)
{
    if (refuseWhileRunning(out))
        return;
    say(out, "[Run-Mode]");
    basic_.start();
}

void Firmware::basicList(QByteArray &out)
{
    if (basic_.isEmpty())
        say(out, "(no program)");
    basic_.list(out);
}

void Firmware::basicNew(QByteArray &out)
{
    if (refuseWhileRunning(out))
        return;
    basic_.clear();
    say(out, "OK");
}

void Firmware::basicExit(QByteArray &out)
{
    if (!basic_.running()) {
        say(out, "OK");
        return;
    }
    basic_.stop(out);
    say(out, "[Standby-Mode]");
}

void Firmware::basicLoad(const QByteArray &arg, QByteArray &out)
{
    if (refuseWhileRunning(out))
        return;
    // LOAD or LOAD "name": the name is only for the user's eyes.
    if (!arg.isEmpty() && !(arg.size() >= 2 && arg.startsWith('"') && arg.endsWith('"'))) {
        say(out, "ERROR: LOAD takes a name in double quotes, not " + quoted(arg));
        return;
    }
    basic_.clear();
    loading_ = true;
    loadedLines_ = 0;
    say(out, "[Load-Mode]");
}

void Firmware::loadLine(const QByteArray &text, QByteArray &out)
{
    if (text.toUpper() == "END") {
        loading_ = false;
        say(out, "OK: " + QByteArray::number(loadedLines_) + " lines loaded");
        return;
    }
    if (!BasicInterpreter::isProgramLine(text)) {
        say(out, "ERROR: program lines begin with a number (END ends LOAD): " + quoted(text));
        return;
    }
    QByteArray error;
    if (basic_.storeLine(text, &error))
        ++loadedLines_;
    else
        say(out, "ERROR: " + error);
}

void Firmware::basicStore(const QByteArray &text, QByteArray &out)
{
    if (refuseWhileRunning(out))
        return;
    // Outside LOAD every program line is acknowledged, so an upload without
    // LOAD ... END (the STM32F429 console's) is answered line by line.
    QByteArray error;
    if (basic_.storeLine(text, &error))
        say(out, "OK");
    else
        say(out, "ERROR: " + error);
}

void Firmware::basicDirect(const QByteArray &statement, QByteArray &out)
{
    QByteArray printed, error;
    if (!basic_.immediate(statement, printed, &error)) {
        say(out, "ERROR: " + error);
        return;
    }
    out += printed;
    if (printed.isEmpty())
        say(out, "OK");
}

void Firmware::terminal(const QByteArray &arg, QByteArray &out)
{
    if (arg != "1") {
        say(out, "ERROR: the board has one terminal: TERMINAL 1 (COM-1)");
        return;
    }
    say(out, "OK");
}

void Firmware::echoOn(QByteArray &out)
{
    echo_ = true;
    say(out, "OK");
}

void Firmware::help(QByteArray &out)
{
    for (const char *line : kHelp)
        say(out, line);
}
