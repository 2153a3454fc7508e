#pragma once
// The program's state that belongs to no control: the dialog seam in use and
// the parent of its dialogs, the virtual ports, where the port list comes
// from, and the clock behind the timers and the frames. main() creates one context for the whole run, each test fixture one of
// its own, so that no state outlives the test that set it. While a context
// lives it is the current one: one made inside another starts with what the
// outer one holds, takes over until it ends, and what it changed ends with
// it. Code that runs without one (a test of a single component, or what a
// test sets up before its fixtures) gets a context made on first use.

#include <QPointer>
#include <QWidget>

#include "platform/PortInventory.h"
#include "platform/VirtualPorts.h"

class Clock;
class UiSeam;

class PlatformContext {
public:
    PlatformContext();
    ~PlatformContext();
    PlatformContext(const PlatformContext &) = delete;
    PlatformContext &operator=(const PlatformContext &) = delete;

    static PlatformContext &current();

    UiSeam *ui = nullptr;          // nullptr: the Qt dialogs
    QPointer<QWidget> uiParent;    // the main window, parent of the dialogs
    VirtualPorts virtualPorts;
    portinventory::Source portSource; // empty: the system's own list
    Clock *clock = nullptr;           // nullptr: the system clock (Clock::install() sets it)

private:
    PlatformContext *outer_;
};
