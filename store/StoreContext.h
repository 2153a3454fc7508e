// SPDX-License-Identifier: MIT
#pragma once
// The store floor's part of the application context: the spill pool, with its
// memory budget, that the stores of received data share (the logs' line
// stores, the capture). A store is handed its pool when it is made; views and
// tabs hand it the pool of the context they are made in; the pool tells its
// failures to the base part's error reporter. See NestedContext.h
// for how parts nest and end: an inner part has a pool of its own with the
// outer one's limit.

#include "base/BaseContext.h"
#include "base/NestedContext.h"
#include "store/SpillPool.h"

class StoreContext : public NestedContext<StoreContext> {
public:
    static constexpr const char *kName = "StoreContext";
    StoreContext() : spillPool_(outer() ? outer()->spillPool_.limit() : SpillPool::kDefaultLimit)
    {
        // A failure to move data out is told in the context's error box.
        if (BaseContext *base = BaseContext::find())
            spillPool_.setReporter(&base->errors());
    }

    SpillPool &spillPool() { return spillPool_; }

private:
    SpillPool spillPool_;
};
