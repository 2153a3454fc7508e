#include "platform/FrameThrottle.h"

#include <vector>

#include <algorithm>

#include "platform/Clock.h"

// The one timer behind every throttle, on the frame source of the clock in use.
class FrameClock {
public:
    static FrameClock &instance()
    {
        static FrameClock *clock = new FrameClock; // lives as long as the program
        return *clock;
    }
    void add(FrameThrottle *t)
    {
        waiting_.push_back(t);
        if (source().isActive())
            return;
        const qint64 since = last_ >= 0 ? nowMs() - last_ : FrameThrottle::kFrameMs;
        timer_->start(int(qBound<qint64>(0, FrameThrottle::kFrameMs - since, qint64(FrameThrottle::kFrameMs))));
    }
    void remove(FrameThrottle *t)
    {
        waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), t), waiting_.end());
        // One that is due in a frame being run is passed over there: it may
        // be gone by the time its turn comes.
        for (std::vector<FrameThrottle *> *due : running_)
            std::replace(due->begin(), due->end(), t, static_cast<FrameThrottle *>(nullptr));
    }
    qint64 nowMs()
    {
        source();
        return clock_->nowMs();
    }

private:
    // The timer on the current clock's frames; taken anew when another clock
    // was installed since (throttles still waiting move over to it).
    ClockTimer &source()
    {
        if (!timer_ || generation_ != Clock::generation()) {
            generation_ = Clock::generation();
            clock_ = &Clock::current().frames();
            timer_ = clock_->timer([this] { frame(); });
            timer_->setSingleShot(true);
            last_ = -1;
            if (!waiting_.empty())
                timer_->start(0);
        }
        return *timer_;
    }
    void frame()
    {
        last_ = clock_->nowMs();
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
    }

    Clock *clock_ = nullptr;
    std::unique_ptr<ClockTimer> timer_;
    quint64 generation_ = 0;
    qint64 last_ = -1;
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
    if (every_ > 1 && lastRunMs_ >= 0 &&
        FrameClock::instance().nowMs() - lastRunMs_ < qint64(every_ - 1) * kFrameMs) {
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
    lastRunMs_ = FrameClock::instance().nowMs();
    update_();
}
