// SPDX-License-Identifier: MIT
#pragma once
// The mechanics every part of the application context shares: while a part
// lives it is the current one of its kind; one made inside another starts
// with what the outer one holds, takes over until it ends, and what it
// changed ends with it. Each floor keeps its own part (BaseContext,
// StoreContext, SerialContext, WidgetsContext); main() makes one of each for
// the whole run, each test its own, so no state outlives the test that set
// it. Code that asks for a part while none lives stops the program with a
// message naming the part: a test that forgot its context fails at once, not
// later with state left over from another test. A part belongs to the thread
// that made it (the user-interface thread): asking for it from another
// thread (a worker of the spill or of a save) stops the program too, so such
// a call shows in a test instead of reading another thread's state. What a
// worker needs, it is handed when it is made.

#include <thread>

[[noreturn]] void missingContext(const char *part);
[[noreturn]] void contextFromOtherThread(const char *part);

template <class Part>
class NestedContext {
public:
    NestedContext(const NestedContext &) = delete;
    NestedContext &operator=(const NestedContext &) = delete;

    // The part in use; stops the program when none lives or when it is asked
    // for from a thread other than its own.
    static Part &current()
    {
        if (!current_)
            missingContext(Part::kName);
        if (current_->madeOn_ != std::this_thread::get_id())
            contextFromOtherThread(Part::kName);
        return *current_;
    }
    // The part in use, or nullptr; only on the part's own thread, as current().
    static Part *find()
    {
        if (current_ && current_->madeOn_ != std::this_thread::get_id())
            contextFromOtherThread(Part::kName);
        return current_;
    }

protected:
    NestedContext() : outer_(current_) { current_ = static_cast<Part *>(this); }
    ~NestedContext() { current_ = outer_; } // parts end in the reverse order of their making
    // The part this one was made in (nullptr for the outermost).
    Part *outer() const { return outer_; }

private:
    Part *outer_;
    std::thread::id madeOn_ = std::this_thread::get_id();
    inline static Part *current_ = nullptr;
};
