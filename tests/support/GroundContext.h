// SPDX-License-Identifier: MIT
#pragma once
// The context parts of the floors below the tabs, for a test of those floors:
// made first in a test (or a test's fixture), so that what the test sets (a
// clock, a spill limit, the fake dialogs, the progress display) ends with it.

#include "base/BaseContext.h"
#include "serial/SerialContext.h"
#include "store/StoreContext.h"
#include "widgets/WidgetsContext.h"

struct GroundContext {
    BaseContext base;
    StoreContext store;
    SerialContext serial;
    WidgetsContext widgets;
};
