// SPDX-License-Identifier: MIT
#pragma once
// A port to open at start, given on the command line. It is chosen on
// "COM-Settings" the way a user chooses it (the port in the list, the rate as
// a standard or a user-defined one) and opened with "Open", so the lamp, the
// status panel and a failure's message box are those of "Open".

#include <QString>

class ComSettingsTab;

struct StartPort {
    QString port; // a device path or a name of the port list; empty: open nothing
    int baud = 0; // above 0: the rate to select; 0: the tab's own selection

    bool empty() const { return port.isEmpty() && baud == 0; }
};

// Selects start.baud (when given) and start.port (when given) on the tab and,
// when a port is given, presses "Open".
void openStartPort(ComSettingsTab &tab, const StartPort &start);
