// SPDX-License-Identifier: MIT
#pragma once
// A pseudo-terminal pair for a simulated board: the board serves the master
// side, a program opens the slave path as its serial port. Both sides are raw
// (no echo, no line editing, every byte passes unchanged). The pair keeps a
// handle of its own on the slave side, so that the master does not report a
// hang-up while no program has the port open.

#include <QString>

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal() { close(); }
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Returns false with the system's reason when no pair could be made.
    bool open(QString *error);
    void close();
    // The master side, non-blocking; ownership passes to the caller.
    int takeMaster();
    QString slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    int slaveKeep_ = -1;
    QString slavePath_;
};
