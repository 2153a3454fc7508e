// SPDX-License-Identifier: MIT
#pragma once
// The demo board: a simulated board inside the program, offered as one more
// port, "Demo-Board (simuliert)", at the end of the port list. Opening it
// creates a pseudo-terminal pair, serves the master side with the simulated
// firmware on a thread of its own, and lets the port component open the
// slave side like any serial device, so the program receives exactly as from
// a real port. Closing the port takes the board down again; the next opening
// starts a fresh board.

#include <QString>
#include <memory>

class SerialContext;

class DemoBoard {
public:
    static QString portName() { return QStringLiteral("Demo-Board (simuliert)"); }

    // Offers the port in the context's virtual ports, for as long as the
    // demo board lives; create it before the main window.
    explicit DemoBoard(SerialContext &context);
    ~DemoBoard();
    DemoBoard(const DemoBoard &) = delete;
    DemoBoard &operator=(const DemoBoard &) = delete;

    // Whether a board is running (the port is open on it).
    bool running() const { return board_ != nullptr; }

private:
    struct Running;
    QString open();

    SerialContext &context_;
    std::unique_ptr<Running> board_;
};
