// SPDX-License-Identifier: MIT
#pragma once
// The three default programs as the boards must receive them, written out
// here independently of the program's own table: each line + CR LF.

#include <QByteArray>

namespace Expected {

// Gives the expected bytes of the three default programs, one function for each target, for
// comparison with the program box, its hidden stores and saved files. The German comments, the
// blank lines and the run of spaces before each comment count, since the tests compare byte for
// byte. Every line, the last one too, ends in CR LF.
inline QByteArray awlProgram()
{
    return QByteArray("// SPS-Demo 01 [QX 2014]\r\n"
                      "// LED per Taster schalten\r\n"
                      "\r\n"
                      "VAR_INPUT\r\n"
                      "  Taster_1 AT PA0 // User-Button\r\n"
                      "END_VAR\r\n"
                      "\r\n"
                      "VAR_OUTPUT\r\n"
                      "  LED_GN AT PD12  // Gruene LED\r\n"
                      "END_VAR\r\n"
                      "\r\n"
                      "AWL_START\r\n"
                      "  U Taster_1   // Taster einlesen\r\n"
                      "  = LED_GN    // an LED ausgeben\r\n"
                      "END_AWL\r\n");
}

inline QByteArray xmcProgram()
{
    // LOAD, END and RUN carry no line number but belong to the expected text, around the numbered
    // lines.
    return QByteArray("LOAD\r\n"
                      "10 REM Basic-Demo-01\r\n"
                      "20 REM [QX 2014]\r\n"
                      "30 REM ==============\r\n"
                      "40 FOR i=1 to 10\r\n"
                      "50 PRINT i\r\n"
                      "60 NEXT i\r\n"
                      "70 END\r\n"
                      "END\r\n"
                      "RUN\r\n");
}

inline QByteArray f429Program()
{
    // Here every line is numbered; there is no LOAD or RUN around the program.
    return QByteArray("10 REM STM32F429-Basic\r\n"
                      "20 REM [QX 2014]\r\n"
                      "30 REM ==============\r\n"
                      "40 REM use COM-1 as output device\r\n"
                      "50 CMD 1\r\n"
                      "60 FOR i=1 to 10\r\n"
                      "70 PRINT i\r\n"
                      "80 NEXT i\r\n"
                      "90 END\r\n");
}

} // namespace Expected
