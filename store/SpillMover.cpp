// SPDX-License-Identifier: MIT
#include "store/SpillMover.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "store/SpillFile.h"

// Writes chunks out on one worker thread and keeps each job queued until the owner collects it.
// start() appends an entry as Waiting, work() turns the first such entry to Running and then Done,
// and takeDone() removes it from the front. mutex_ guards the queue and the states but is released
// during the write. A failed write leaves the file end alone, so the next chunk goes to the same
// offset.
void SpillJob::run()
{
    try {
        written = SpillCodec::write(*file, *fileEnd, data, &where);
    } catch (const std::bad_alloc &) { // the codec's buffers: the chunk stays
        written = false;
    }
    if (written)
        *fileEnd += where.storedSize();
}

SpillMover::~SpillMover()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock, or the worker could test its condition, miss the notification and
        // sleep on while join() waits.
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

bool SpillMover::start(std::unique_ptr<SpillJob> &job)
{
    std::unique_lock<std::mutex> lock(mutex_);
    try {
        if (!worker_.joinable())
            worker_ = std::thread([this] { work(); });
        jobs_.emplace_back(); // the job moves only once there is room for it
        jobs_.back().job = std::move(job);
    } catch (const std::system_error &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    }
    lock.unlock();
    wake_.notify_one();
    return true;
}

std::unique_ptr<SpillJob> SpillMover::takeDone()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // One worker finishes jobs in queue order: if the front is not done, none is.
    if (jobs_.empty() || jobs_.front().state != State::Done)
        return nullptr;
    std::unique_ptr<SpillJob> job = std::move(jobs_.front().job);
    jobs_.pop_front();
    return job;
}

bool SpillMover::waitForDone()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() || jobs_.front().state == State::Done; });
    return !jobs_.empty();
}

int SpillMover::withdraw(const ChunkStore *store, int index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto before = jobs_.size();
    jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(),
                               [&](const Entry &e) { return e.state == State::Waiting && matches(e, store, index); }),
                jobs_.end());
    // Counted before the wait, which releases the mutex and lets the queue change. A job that was
    // running is not in the count: it ends as Done and is still collected.
    const int dropped = int(before - jobs_.size());
    changed_.wait(lock, [&] {
        return std::none_of(jobs_.begin(), jobs_.end(),
                            [&](const Entry &e) { return e.state == State::Running && matches(e, store, index); });
    });
    return dropped;
}

void SpillMover::work()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        auto next = jobs_.end();
        wake_.wait(lock, [&] {
            next = std::find_if(jobs_.begin(), jobs_.end(), [](const Entry &e) { return e.state == State::Waiting; });
            return stop_ || next != jobs_.end();
        });
        if (stop_)
            return;
        next->state = State::Running;
        SpillJob *job = next->job.get(); // entries move in the deque; the job does not
        lock.unlock();
        job->run();
        lock.lock();
        // The queue may have changed while unlocked and left next invalid, so the entry is found
        // again by its job's address.
        for (Entry &e : jobs_)
            if (e.job.get() == job)
                e.state = State::Done;
        changed_.notify_all();
    }
}
