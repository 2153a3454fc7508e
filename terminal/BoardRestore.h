// SPDX-License-Identifier: MIT
#pragma once
// What a board that restarted under an automatic reopen must be told again
// so that what the user had running goes on: the pin modes set since the
// port was opened by hand, the averaging chosen since then, and the enable
// of every ticked ADC channel. It learns the modes and the averaging from
// the command lines that went out, so a mode typed on "Debug" counts as one
// chosen on the GPIO page.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

#include "terminal/TerminalProtocol.h"

class BoardRestore {
public:
    // A command line went out (its text, without the line end).
    void sent(const QString &line);
    // The port was opened by hand: another board, or one the user set up
    // afresh. Nothing said before counts any more.
    void forget();

    // The commands for a fresh board, in this order: each pin's last mode
    // (pins in the order their first mode went out), the last averaging,
    // then the enable of each ticked channel in index order.
    QStringList commands(const std::array<bool, TerminalProtocol::kChannelCount> &ticked) const;

private:
    struct PinMode {
        QString pin;
        QString command;
    };
    QList<PinMode> modes_;
    QString averaging_;
};
