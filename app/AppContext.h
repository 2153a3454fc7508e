#pragma once
// The application's context: the platform's state (dialog seam, virtual
// ports, port list source) and, when the program offers it, the demo board.
// main() creates one before the main window; each test fixture its own.

#include <optional>

#include "app/DemoBoard.h"
#include "platform/PlatformContext.h"

class AppContext {
public:
    enum class Demo { NotOffered, Offered };
    explicit AppContext(Demo demo = Demo::NotOffered)
    {
        if (demo == Demo::Offered)
            demoBoard.emplace(platform);
    }

    PlatformContext platform;
    std::optional<DemoBoard> demoBoard; // "Demo-Board (simuliert)" at the end of the port list
};
