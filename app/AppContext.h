// SPDX-License-Identifier: MIT
#pragma once
// The application's context: the part of each floor below (the clock, the
// error reporter and the frames; the spill pool; the virtual ports and the
// port list's source; the dialog seam, the error box and the progress
// display) and, when the program offers it, the demo board. main() creates
// one before the main window; each test fixture its own.

#include <optional>

#include "app/DemoBoard.h"
#include "base/BaseContext.h"
#include "serial/SerialContext.h"
#include "store/StoreContext.h"
#include "widgets/WidgetsContext.h"

class AppContext {
public:
    enum class Demo { NotOffered, Offered };
    explicit AppContext(Demo demo = Demo::NotOffered)
    {
        if (demo == Demo::Offered)
            demoBoard.emplace(serial);
    }

    // From the ground up: a part may use the parts made before it.
    BaseContext base;
    StoreContext store;
    SerialContext serial;
    WidgetsContext widgets;
    std::optional<DemoBoard> demoBoard; // "Demo-Board (simuliert)" at the end of the port list
};
