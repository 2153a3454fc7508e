// SPDX-License-Identifier: MIT
#pragma once
// Moves full chunks to their stores' spill files on a thread of its own:
// compressing a chunk takes milliseconds, and the window that receives must
// not wait for it. A chunk on its way stays where it is, readable: the
// worker only reads its bytes and writes them, compressed, to the file. What
// a move did is applied by the pool on its own thread when it collects the
// job (never by the worker), so a store's state has one thread.
//
// One worker takes the jobs in the order they came, so a store's chunks
// follow each other in its file. A store that is cleared or drops a chunk
// first withdraws its jobs: those not begun go, one that runs is waited for
// (a chunk's compression at most).

#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "store/SpillCodec.h"

class ChunkStore;
class SpillFile;

// One full chunk on its way to its store's file.
struct SpillJob {
    ChunkStore *store = nullptr;
    int index = -1;
    const char *data = nullptr; // the chunk's bytes, which nobody changes
    SpillFile *file = nullptr;  // open
    qint64 *fileEnd = nullptr;  // where the store's next chunk goes: advanced by whoever runs the job
    SpilledChunk where;         // the result: where the chunk lies in the file
    bool written = false;       // false: the file could not take it, the chunk stays in memory

    // Compresses and writes the chunk (on whichever thread runs it).
    void run();
};

class SpillMover {
public:
    SpillMover() = default;
    // Lets a running job end, drops those not begun.
    ~SpillMover();
    SpillMover(const SpillMover &) = delete;
    SpillMover &operator=(const SpillMover &) = delete;

    // Hands the job to the worker, started at the first job; false (the job
    // stays with the caller) when no thread or no memory can be had.
    bool start(std::unique_ptr<SpillJob> &job);
    // The oldest job if it is done, handed back; null when none is.
    std::unique_ptr<SpillJob> takeDone();
    // Waits until the oldest job is done; false when there is none.
    bool waitForDone();
    // The store's jobs (index -1: all of them, else that chunk's) that have
    // not begun are dropped, and one that runs is waited for; returns how
    // many were dropped. Done jobs stay to be taken.
    int withdraw(const ChunkStore *store, int index);

private:
    enum class State { Waiting, Running, Done };
    struct Entry {
        std::unique_ptr<SpillJob> job;
        State state = State::Waiting;
    };
    void work();
    bool matches(const Entry &e, const ChunkStore *store, int index) const
    {
        return e.job->store == store && (index < 0 || e.job->index == index);
    }

    std::mutex mutex_;
    std::condition_variable wake_;    // the worker: a job, or stop
    std::condition_variable changed_; // the owner: a job is done
    std::deque<Entry> jobs_;          // in the order they came
    bool stop_ = false;
    std::thread worker_;
};
