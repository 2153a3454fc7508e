// SPDX-License-Identifier: MIT
#pragma once
// The firmware of the simulated board: bytes from the serial line in, answer
// bytes out. Lines end with CR, LF or CR LF; every answer line ends with
// CR LF. One board speaks all the vocabularies the program uses:
//
//  - the terminal commands: GPIO_OUT_/GPIO_IN_WO_/GPIO_IN_PU_/GPIO_IN_PD_,
//    GPIO_HI_/GPIO_LO_ and GPIO_RD_ with a pin code (A00 .. I15), ADC_IN_
//    and ADC_RD_ with a channel code, ADC_SET_MW_n. A read answers
//    "GPIO_RD_<pin>=<0|1>" (13 characters) or "ADC_RD_<ch>=<0000..4095>"
//    (15 characters); the other commands answer "OK".
//  - the PLC: an AWL program uploaded line by line, from its first section
//    keyword (VAR_INPUT, VAR_OUTPUT, VAR or AWL_START) to END_AWL, starts
//    at once and reports "SPS_AKTIV"; SPS_STOP stops it and reports
//    "SPS_OFFLINE"; SPS_START starts it again. The running program drives
//    its output pins from its input pins.
//  - the BASIC interpreter: numbered program lines (each answered "OK"
//    outside LOAD), LOAD ... END (a program entered afresh, answered once), LIST, NEW, RUN (output between "[Run-Mode]" and
//    "[Standby-Mode]"), EXIT (stops a running program), TERMINAL 1 and the
//    direct statements PRINT, LET, CMD.
//  - HELP lists the commands; ECHO_ON turns the board into a loopback
//    (every byte comes back) until the line ECHO_OFF. Any other line gets an
//    "ERROR: ..." line.
//
// What the board holds keeps to the chip's memory (board/MemoryBudget.h):
// an upload or a program that would not fit gets an error answer.
//
// A running BASIC program advances only through service(), a slice at a
// time, so the host can go on feeding input in between.

#include <QByteArray>
#include <QList>
#include <functional>

#include "board/AdcBank.h"
#include "board/AwlProgram.h"
#include "board/BasicInterpreter.h"
#include "board/BoardClock.h"
#include "board/GpioBank.h"

class Firmware {
public:
    // Statements a running BASIC program gets per service() call.
    static constexpr int kSliceStatements = 200;
    // Longer input lines are refused as a whole.
    static constexpr int kMaxLineLength = 4096;

    explicit Firmware(BoardClock clock = steadyBoardClock());

    // Bytes from the serial line; returns the bytes to send back.
    QByteArray receive(const QByteArray &bytes);
    // True while a BASIC program runs and service() has work to do.
    bool busy() const { return basic_.running(); }
    // Lets a running program go on; returns its output, with "[Standby-Mode]"
    // once it has ended.
    QByteArray service(int budget = kSliceStatements);

    // The command list HELP prints, one line each.
    static QList<QByteArray> helpLines();
    // Which board this is, as VERSION says ("VERSION: <identity> <version>");
    // a build for the chip names its image, a host on the PC sets its own.
    void setIdentity(const char *identity) { identity_ = identity; }
    QByteArray versionLine() const;

    bool plcRunning() const { return plcRunning_; }
    bool echoing() const { return echo_; }
    GpioBank &gpio() { return gpio_; }
    AdcBank &adc() { return adc_; }
    BasicInterpreter &basic() { return basic_; }

private:
    // Prefix: the name, then the argument ("GPIO_RD_A00"); Exact: the name
    // alone; Word: the name alone or followed by a blank and an argument.
    enum class Match { Prefix, Exact, Word };
    struct Command {
        const char *name;
        Match match;
        std::function<void(Firmware &, const QByteArray &arg, QByteArray &out)> run;
    };
    static const QList<Command> &commands();

    void line(const QByteArray &text, QByteArray &out);
    void awlLine(const QByteArray &text, QByteArray &out);
    void loadLine(const QByteArray &text, QByteArray &out);
    void command(const QByteArray &text, QByteArray &out);

    // Command handlers
    void gpioMode(PinMode mode, const QByteArray &pin, QByteArray &out);
    void gpioSet(bool high, const QByteArray &pin, QByteArray &out);
    void gpioRead(const QByteArray &pin, QByteArray &out);
    void adcEnable(const QByteArray &channel, QByteArray &out);
    void adcRead(const QByteArray &channel, QByteArray &out);
    void adcAveraging(const QByteArray &digit, QByteArray &out);
    void awlBegin(const QByteArray &text); // answers nothing until END_AWL
    void plcStop(QByteArray &out);
    void plcStart(QByteArray &out);
    void basicRun(QByteArray &out);
    void basicList(QByteArray &out);
    void basicNew(QByteArray &out);
    void basicExit(QByteArray &out);
    void basicLoad(const QByteArray &arg, QByteArray &out);
    void basicStore(const QByteArray &text, QByteArray &out);
    void basicDirect(const QByteArray &text, QByteArray &out);
    void terminal(const QByteArray &arg, QByteArray &out);
    void help(QByteArray &out);
    void version(QByteArray &out);
    void echoOn(QByteArray &out);
    bool refuseWhileRunning(QByteArray &out);
    int pinOrError(const QByteArray &code, QByteArray &out);
    int channelOrError(const QByteArray &code, QByteArray &out);
    // False, with a message, when the compiled AWL program uses a pin the
    // board keeps for itself.
    bool pinsFree(QByteArray *error);

    const char *identity_;
    GpioBank gpio_;
    AdcBank adc_;
    AwlProgram awl_;
    BasicInterpreter basic_;

    // Line assembly
    QByteArray pending_;
    bool overlong_ = false;
    bool lastWasCR_ = false;

    bool echo_ = false;
    bool plcLoaded_ = false, plcRunning_ = false;
    bool capturingAwl_ = false;
    QList<QByteArray> awlText_;
    int awlBytes_ = 0; // what awlText_ costs of the budget
    bool loading_ = false; // between LOAD and END
    int loadedLines_ = 0;
};
