#include "platform/PlatformContext.h"

#include "platform/Clock.h"

namespace {
PlatformContext *g_current = nullptr;
} // namespace

PlatformContext::PlatformContext() : outer_(g_current)
{
    if (outer_) {
        ui = outer_->ui;
        uiParent = outer_->uiParent;
        virtualPorts = outer_->virtualPorts;
        portSource = outer_->portSource;
        clock = outer_->clock;
    }
    g_current = this;
}

PlatformContext::~PlatformContext()
{
    Q_ASSERT(g_current == this); // contexts end in the reverse order of their making
    const bool clockChanges = clock != (outer_ ? outer_->clock : nullptr);
    g_current = outer_;
    if (clockChanges)
        Clock::clockChanged(); // users of the clock's timers take them anew
}

PlatformContext &PlatformContext::current()
{
    if (g_current)
        return *g_current;
    static PlatformContext *fallback = new PlatformContext; // for code that runs without one
    return *fallback;
}
