#pragma once
// The demo board: a simulated board inside the program, offered as one more
// port, "Demo-Board (simuliert)", at the end of the port list. Opening it
// creates a pseudo-terminal pair, serves the master side with the simulated
// firmware on a thread of its own, and lets the port component open the
// slave side like any serial device, so the program receives exactly as from
// a real port. Closing the port takes the board down again; the next opening
// starts a fresh board.

#include <QString>

namespace DemoBoard {

inline QString portName() { return QStringLiteral("Demo-Board (simuliert)"); }

// Registers the port with the port component; call once before the main
// window is created.
void registerPort();

// Whether a demo board is running (the port is open on it).
bool running();

} // namespace DemoBoard
