// SPDX-License-Identifier: MIT
#include "plc/TargetProfiles.h"

#include "wire/ProgramLines.h"

namespace {

// The PLC demo: switches the green LED with the user button. Leading spaces
// and runs of spaces belong to the lines.
const char *const kAwlProgram[] = {
    "// SPS-Demo 01 [QX 2014]",
    "// LED per Taster schalten",
    "",
    "VAR_INPUT",
    "  Taster_1 AT PA0 // User-Button",
    "END_VAR",
    "",
    "VAR_OUTPUT",
    "  LED_GN AT PD12  // Gruene LED",
    "END_VAR",
    "",
    "AWL_START",
    "  U Taster_1   // Taster einlesen",
    "  = LED_GN    // an LED ausgeben",
    "END_AWL",
};

// The XMC interpreter takes a program between LOAD and END; the last line
// starts it.
const char *const kXmcBasicProgram[] = {
    "LOAD",
    "10 REM Basic-Demo-01",
    "20 REM [QX 2014]",
    "30 REM ==============",
    "40 FOR i=1 to 10",
    "50 PRINT i",
    "60 NEXT i",
    "70 END",
    "END",
    "RUN",
};

// Unlike the XMC program, this one has no LOAD, no closing END and no RUN around its numbered
// lines.
const char *const kF429BasicProgram[] = {
    "10 REM STM32F429-Basic",
    "20 REM [QX 2014]",
    "30 REM ==============",
    "40 REM use COM-1 as output device",
    "50 CMD 1",
    "60 FOR i=1 to 10",
    "70 PRINT i",
    "80 NEXT i",
    "90 END",
};

// N comes from the array itself, so a program can grow or shrink without a count to keep in step.
// An empty string becomes an empty line.
template <size_t N>
QByteArray program(const char *const (&lines)[N])
{
    QByteArrayList list;
    for (const char *line : lines)
        list.append(QByteArray(line));
    return ProgramLines::joinTerminated(list);
}

// The table is built once, at the first call, and lives until the program ends, so references to
// its entries stay valid.
const TargetProfile *profiles()
{
    static const TargetProfile table[] = {
        {QString::fromUtf8("Hinweis : zum benutzen muß im STM32F4 die \"SPS Library\" aktiviert sein."),
         QStringLiteral("AWL"), PanelRows::one, program(kAwlProgram), QStringLiteral("Stop"), true},
        {QString::fromUtf8("Hinweis : zum benutzen muß das \"XMC-VESTO\" angeschlossen sein."),
         QStringLiteral("Basic"), PanelRows::one, program(kXmcBasicProgram), QStringLiteral("Stop"), false},
        {QString::fromUtf8("Hinweis : zum benutzen muß das \"STM32F429-Basic\" angeschlossen sein."),
         QStringLiteral("Basic-Programm"), PanelRows::two, program(kF429BasicProgram), QStringLiteral("show CMD"), true},
    };
    return table;
}

} // namespace

// The enum value is the index and is not checked: the rows must stand in the order of Target, and
// a new target needs its row at the same position.
const TargetProfile &targetProfile(Target target) { return profiles()[int(target)]; }

// This must equal the caption in the F429 row. If they differed, the first click on the button
// would take the hiding branch and leave two rows.
QString showCmdCaption() { return QStringLiteral("show CMD"); }
QString hideCmdCaption() { return QStringLiteral("hide CMD"); }
