// SPDX-License-Identifier: MIT
#pragma once
// The serial floor's part of the application context: the virtual ports the
// program offers besides the system's devices (the demo board), and where the
// port list comes from (the system's, unless a test installed a table). See
// NestedContext.h for how parts nest and end.

#include "base/NestedContext.h"
#include "serial/PortInventory.h"
#include "serial/VirtualPorts.h"

class SerialContext : public NestedContext<SerialContext> {
public:
    static constexpr const char *kName = "SerialContext";
    SerialContext()
    {
        if (outer()) {
            virtualPorts = outer()->virtualPorts;
            portSource = outer()->portSource;
        }
    }

    VirtualPorts virtualPorts;
    portinventory::Source portSource; // empty: the system's own list
};
