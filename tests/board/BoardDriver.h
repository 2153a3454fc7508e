// SPDX-License-Identifier: MIT
#pragma once
// Talks to the simulated firmware as a program on the serial line would, with
// the board's time in the test's hand.

#include <QByteArray>
#include <QList>
#include <QTest>

#include "board/Firmware.h"

struct BoardDriver {
    ManualClock time;
    Firmware board{time.clock()};

    // Sends bytes as they are; returns everything the board answers,
    // including the whole output of a BASIC program that starts running.
    QByteArray send(const QByteArray &bytes)
    {
        QByteArray out = board.receive(bytes);
        for (int slices = 0; board.busy() && slices < 10000; ++slices)
            out += board.service();
        return out;
    }

    // Sends a command line (text + CR) and returns the answer lines.
    QList<QByteArray> ask(const QByteArray &command) { return lines(send(command + '\r')); }

    // Uploads program lines as the console does (each line + CR LF).
    QList<QByteArray> upload(const QList<QByteArray> &program)
    {
        QByteArray bytes;
        for (const QByteArray &line : program)
            bytes += line + "\r\n";
        return lines(send(bytes));
    }

    // Splits an answer into its lines; every line must end with CR LF.
    static QList<QByteArray> lines(const QByteArray &answer)
    {
        if (answer.isEmpty())
            return {};
        if (!answer.endsWith("\r\n")) {
            QTest::qFail("answer does not end with CR LF", __FILE__, __LINE__);
            return {};
        }
        QList<QByteArray> out = answer.left(answer.size() - 2).split('\n');
        for (int i = 0; i < out.size(); ++i) {
            QByteArray &line = out[i];
            if (i + 1 < out.size()) {
                if (!line.endsWith('\r'))
                    QTest::qFail("a line ends with LF alone", __FILE__, __LINE__);
                line.chop(1);
            }
            if (line.contains('\r'))
                QTest::qFail("a CR inside a line", __FILE__, __LINE__);
        }
        return out;
    }
};

// A program with inputs a (PB0) and b (PB1), an output q (PD12) and the
// given instructions.
inline QList<QByteArray> twoInputProgram(const QList<QByteArray> &code)
{
    QList<QByteArray> program = {"VAR_INPUT", "a AT PB0", "b AT PB1", "END_VAR", "VAR_OUTPUT", "q AT PD12",
                                 "END_VAR",   "VAR",      "m",        "END_VAR", "AWL_START"};
    program << code << "END_AWL";
    return program;
}
