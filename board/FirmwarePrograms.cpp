// SPDX-License-Identifier: MIT
// The firmware's commands for its programs: uploading, stopping and starting
// the AWL program, and storing, listing, loading and running BASIC.

#include "board/Firmware.h"

#include "board/FirmwareReplies.h"
#include "board/MemoryBudget.h"

using namespace firmwarereplies;

// PLC

void Firmware::awlBegin(const QByteArray &text)
{
    // A new program replaces the running one.
    if (plcRunning_)
        awl_.stop(gpio_);
    plcRunning_ = false;
    // Cleared at the start of an upload, so after a cancelled or refused one plcStart reports that
    // no program is loaded.
    plcLoaded_ = false;
    // The old program cannot be started again: its memory goes to the new one.
    awl_.clear();
    capturingAwl_ = true;
    // The opening line is part of the program text, so it is stored and charged like those that
    // follow.
    awlText_ = {text};
    awlBytes_ = MemoryBudget::cost(int(text.size()));
}

void Firmware::awlLine(const QByteArray &text, QByteArray &out)
{
    // The upper-case form without comment serves only to recognise the two closing words; the line
    // is stored as it was sent.
    const QByteArray upper = withoutComment(text.toUpper());
    if (upper == "SPS_STOP") {
        capturingAwl_ = false;
        awlText_.clear();
        say(out, "SPS_OFFLINE");
        return;
    }
    // Charged before storing, comments included. Lines of 20 characters cost 84 each, so 195 of
    // them come to 16,380 bytes and the 196th ends the upload.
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
    // The compiler has had its turn, so the text is released whether or not it succeeded.
    awlText_.clear();
    // The pins are checked only after a successful compile. With ok still true inside the branch,
    // the error is about a reserved pin, which selects the prefix with the colon.
    if (!ok || !pinsFree(&error)) {
        say(out, (ok ? "AWL ERROR: " : "AWL ERROR ") + error);
        say(out, "SPS_OFFLINE");
        return;
    }
    plcLoaded_ = true;
    say(out, "AWL OK: " + QByteArray::number(awl_.instructionCount()) + " instructions");
    plcStart(out);
}

// Clears the compiled program when it uses a reserved pin, and returns at once with the first such
// pin named. Pin 21 is reported as PB5: port letter B from its code and 21 % 16 = 5, without the
// leading zero.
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

// Leaves plcLoaded_ alone, so plcStart can start the same program again. The offline reply is
// given even when nothing was running.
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
    // One scan is made right away, before the program is reported as active.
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
    // The mode line goes into the reply before the program starts, so it precedes the program's
    // output.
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
    // The interpreter gets the reply buffer first, so anything it adds on stopping stands before
    // the mode line.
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
    // The old program is gone as soon as LOAD is accepted, even if no line follows.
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
    // A line without a number is reported but does not end the load; the following lines are still
    // taken.
    if (!BasicInterpreter::isProgramLine(text)) {
        say(out, "ERROR: program lines begin with a number (END ends LOAD): " + quoted(text));
        return;
    }
    QByteArray error;
    // Only successful stores are counted, and they get no reply of their own; the total is given
    // at END.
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
    // Output is collected apart from the reply, so a failed statement answers with its error alone
    // and a silent one can be given an OK.
    if (!basic_.immediate(statement, printed, &error)) {
        say(out, "ERROR: " + error);
        return;
    }
    out += printed;
    if (printed.isEmpty())
        say(out, "OK");
}
