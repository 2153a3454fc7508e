// SPDX-License-Identifier: MIT
#pragma once
// Brings displays up to date at most once per frame. Callers note what
// changed and request(); the update then runs from the event loop, at once
// when the last frame is a frame ago, else at the next frame. All throttles
// share one frame clock, so any number of logs, lists and fields cost one
// wake-up per frame together, and a board that sends thousands of answers a
// second costs one widget update per frame, while a single answer is still
// shown right after its notification. The frames come from the frame
// scheduler of the context the throttle is made in (FrameScheduler.h), on the
// frame source of that context's clock (base/Clock.h).

#include <QObject>
#include <functional>

class FrameScheduler;

class FrameThrottle : public QObject {
public:
    // every: 1 updates at each frame, n at every n-th frame at most (for
    // fields whose numbers nobody can read at frame rate anyway).
    explicit FrameThrottle(std::function<void()> update, QObject *parent = nullptr, int every = 1);
    ~FrameThrottle() override;

    void request();
    bool pending() const { return pending_; }
    // Runs a pending update now.
    void flush();
    // Forgets a pending update.
    void cancel();

    static constexpr int kFrameMs = 16;
    // Number fields and bars that a stream of answers keeps changing: about
    // 10 updates a second, like a meter's display, is as fast as anyone can
    // read them (the first change after a pause is shown at once).
    static constexpr int kNumberFieldFrames = 6;

private:
    friend class FrameScheduler;
    void tick();
    void run();
    FrameScheduler &scheduler();

    FrameScheduler *scheduler_; // nullptr once its context has ended
    std::function<void()> update_;
    int every_ = 1;
    qint64 lastRunMs_ = -1; // on the frame clock; -1: never ran
    bool pending_ = false;
};
