// SPDX-License-Identifier: MIT
#pragma once
// The one frame timer behind every FrameThrottle of an application context,
// on the frame source of the context's clock: any number of throttles cost one
// wake-up per frame together. The context (BaseContext) owns it and tells it
// when another clock is installed; the throttles waiting then move over to
// the new clock's frames. Throttles made in the context are bound to it; when
// it ends before them they are let go (a later request binds them to the
// context current then).

#include <QtGlobal>
#include <memory>
#include <vector>

class BaseContext;
class Clock;
class ClockTimer;
class FrameThrottle;

class FrameScheduler {
public:
    explicit FrameScheduler(const BaseContext &owner);
    ~FrameScheduler();
    FrameScheduler(const FrameScheduler &) = delete;
    FrameScheduler &operator=(const FrameScheduler &) = delete;

    // The context's clock changed: the frame timer is taken anew.
    void clockChanged();
    // Milliseconds on the frame clock.
    qint64 nowMs();

private:
    friend class FrameThrottle;
    void bind(FrameThrottle *t) { bound_.push_back(t); }
    void unbind(FrameThrottle *t);
    // Runs t's update at the next frame (at once when the last frame is a frame ago).
    void add(FrameThrottle *t);
    void remove(FrameThrottle *t);
    ClockTimer &source();
    void frame();

    const BaseContext &owner_;
    Clock *clock_ = nullptr;
    std::unique_ptr<ClockTimer> timer_;
    qint64 last_ = -1;
    std::vector<FrameThrottle *> bound_;
    std::vector<FrameThrottle *> waiting_;
    // The throttles due in the frames being run (an update may open a dialog
    // whose event loop runs the next frame inside this one).
    std::vector<std::vector<FrameThrottle *> *> running_;
};
