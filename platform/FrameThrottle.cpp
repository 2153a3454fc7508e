#include "platform/FrameThrottle.h"

#include <QElapsedTimer>
#include <QTimer>
#include <vector>

#include <algorithm>

// The one timer behind every throttle.
class FrameClock : public QObject {
public:
    static FrameClock &instance()
    {
        static FrameClock *clock = new FrameClock; // lives as long as the program
        return *clock;
    }
    void add(FrameThrottle *t)
    {
        waiting_.push_back(t);
        if (timer_.isActive())
            return;
        const qint64 since = last_.isValid() ? last_.elapsed() : FrameThrottle::kFrameMs;
        timer_.start(int(qMax<qint64>(0, FrameThrottle::kFrameMs - since)));
    }
    void remove(FrameThrottle *t)
    {
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), t), waiting_.end());
        // One that is due in a frame being run is passed over there: it may
        // be gone by the time its turn comes.
        for (std::vector<FrameThrottle *> *due : running_)
            std::replace(due->begin(), due->end(), t, static_cast<FrameThrottle *>(nullptr));
    }

private:
    FrameClock()
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            last_.start();
            std::vector<FrameThrottle *> due;
            due.swap(waiting_);
            running_.push_back(&due);
            struct Done {
                std::vector<std::vector<FrameThrottle *> *> &running;
                ~Done() { running.pop_back(); }
            } done{running_};
            for (size_t i = 0; i < due.size(); ++i) {
                if (FrameThrottle *t = due[i])
                    t->tick();
            }
        });
    }
    QTimer timer_;
    QElapsedTimer last_;
    std::vector<FrameThrottle *> waiting_;
    // The throttles due in the frames being run (an update may open a dialog
    // whose event loop runs the next frame inside this one).
    std::vector<std::vector<FrameThrottle *> *> running_;
};

FrameThrottle::FrameThrottle(std::function<void()> update, QObject *parent, int every)
    : QObject(parent), update_(std::move(update)), every_(qMax(1, every))
{
}

FrameThrottle::~FrameThrottle() { cancel(); }

void FrameThrottle::request()
{
    if (pending_)
        return;
    pending_ = true;
    FrameClock::instance().add(this);
}

void FrameThrottle::flush()
{
    if (!pending_)
        return;
    FrameClock::instance().remove(this);
    run();
}

void FrameThrottle::cancel()
{
    if (!pending_)
        return;
    pending_ = false;
    FrameClock::instance().remove(this);
}

void FrameThrottle::tick()
{
    if (every_ > 1 && lastRun_.isValid() && lastRun_.elapsed() < (every_ - 1) * kFrameMs) {
        pending_ = false; // not yet: wait for a later frame
        request();
        return;
    }
    run();
}

void FrameThrottle::run()
{
    if (!pending_)
        return;
    pending_ = false;
    lastRun_.start();
    update_();
}
