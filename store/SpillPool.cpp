// SPDX-License-Identifier: MIT
#include "store/SpillPool.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <new>

#include "store/ChunkStore.h"

#include "base/ErrorReporter.h"
#include "base/KError.h"

void SpillPool::setLimit(qint64 bytes)
{
    limit_ = bytes;
    makeRoom(0);
}

void SpillPool::filled(ChunkStore *store, int index)
{
    full_.emplace_back(store, index);
    ++filledSinceTry_;
}

qint64 SpillPool::bytesOnTheirWay() const { return qint64(onTheirWay_) * ChunkStore::kChunkSize; }

qint64 SpillPool::ahead() const
{
    const qint64 eighth = limit_ / 8 / ChunkStore::kChunkSize * ChunkStore::kChunkSize;
    return std::min(kChunksAhead * ChunkStore::kChunkSize, eighth);
}

// A store that lets chunks go first takes its jobs back: a chunk not on its
// way yet stays (and goes with the store), one that is being written is
// waited for, and what is done is taken in, so the store sees each of its
// chunks either in memory or in its file.
void SpillPool::forget(const ChunkStore *store)
{
    const auto ofStore = [store](const auto &e) { return e.first == store; };
    full_.erase(std::remove_if(full_.begin(), full_.end(), ofStore), full_.end());
    held_.erase(std::remove_if(held_.begin(), held_.end(), ofStore), held_.end());
    onTheirWay_ -= mover_.withdraw(store, -1);
    takeInMoves();
}

void SpillPool::forget(const ChunkStore *store, int index)
{
    const auto e = std::find(full_.begin(), full_.end(), std::pair<ChunkStore *, int>(const_cast<ChunkStore *>(store), index));
    if (e != full_.end())
        full_.erase(e);
    const auto h = std::find(held_.begin(), held_.end(), std::pair<ChunkStore *, int>(const_cast<ChunkStore *>(store), index));
    if (h != held_.end())
        held_.erase(h);
    onTheirWay_ -= mover_.withdraw(store, index);
    takeInMoves();
}

void SpillPool::startMoving(ChunkStore *store, int index)
{
    std::unique_ptr<SpillJob> job = store->spillJob(index);
    if (!job) {
        if (store->chunks_[size_t(index)]) // the file cannot be made
            hold(store, index, store->file_.lastError());
        return;
    }
    if (mover_.start(job)) {
        ++onTheirWay_;
        return;
    }
    hold(store, index, 0); // no worker to be had: it stays in memory
}

qint64 SpillPool::bytesHeld() const { return qint64(held_.size()) * ChunkStore::kChunkSize; }

void SpillPool::hold(ChunkStore *store, int index, int error)
{
    try {
        held_.emplace_back(store, index);
    } catch (const std::bad_alloc &) { // it stays in memory, out of the order
    }
    if (error == 0 || failureTold_)
        return;
    failureTold_ = true;
    if (reporter_)
        reporter_->report(QString::fromUtf8("Empfangene Daten können nicht ausgelagert werden, sie bleiben im Speicher."),
                          QString::fromLocal8Bit(SpillFile::folder()) + QStringLiteral(": ") + systemReason(error));
}

void SpillPool::retryHeld()
{
    if (held_.empty() || onTheirWay_ > 0 || filledSinceTry_ < kRetryAfterChunks)
        return;
    filledSinceTry_ = 0;
    const auto [store, index] = held_.front();
    held_.pop_front();
    startMoving(store, index);
}

void SpillPool::takeInMoves()
{
    while (std::unique_ptr<SpillJob> job = mover_.takeDone()) {
        --onTheirWay_;
        job->store->moved(*job);
        if (!job->written) {
            hold(job->store, job->index, job->store->file_.lastError());
        } else if (!held_.empty()) {
            // The file takes chunks again: the held ones go first.
            full_.insert(full_.begin(), held_.begin(), held_.end());
            held_.clear();
            failureTold_ = dropTold_ = false;
        } else {
            failureTold_ = dropTold_ = false;
        }
    }
}

void SpillPool::makeRoom(qint64 more)
{
    // A chunk that cannot be written out (no room in $TMPDIR) stays in memory,
    // held aside: nothing received is ever dropped for the limit.
    takeInMoves();
    if (inMemory_ + more > limit_ - ahead())
        retryHeld();
    for (;;) {
        takeInMoves();
        while (inMemory_ - bytesOnTheirWay() + more > limit_ - ahead() && !full_.empty()) {
            const auto [store, index] = full_.front();
            full_.pop_front();
            if (!held_.empty()) // the file takes nothing now: it waits with the held ones
                hold(store, index, 0);
            else
                startMoving(store, index);
        }
        if (inMemory_ + more <= limit_ || onTheirWay_ == 0 || !mover_.waitForDone())
            break;
    }
    if (inMemory_ + more > hardLimit() && !held_.empty())
        dropLater();
}

void SpillPool::dropsOldest(const ChunkStore *store, DropThrough drop)
{
    droppers_.emplace_back(store, std::move(drop));
}

void SpillPool::dropsNothing(const ChunkStore *store)
{
    droppers_.erase(std::remove_if(droppers_.begin(), droppers_.end(), [store](const auto &d) { return d.first == store; }),
                    droppers_.end());
}

void SpillPool::dropLater()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (dropPending_ || droppers_.empty() || !app)
        return;
    dropPending_ = true;
    QMetaObject::invokeMethod(
        app,
        [self = std::weak_ptr<SpillPool *>(self_)] {
            if (const std::shared_ptr<SpillPool *> pool = self.lock())
                (*pool)->dropOldest();
        },
        Qt::QueuedConnection);
}

void SpillPool::dropOldest()
{
    dropPending_ = false;
    takeInMoves();
    const qint64 target = hardLimit() - hardLimit() / 8;
    // How many held chunks each store lets go, shared out in the order they
    // are held (a chunk tried again goes to the back, so this is the order
    // of age only roughly); each store then drops its oldest ones.
    struct Share {
        const ChunkStore *store;
        DropThrough *drop;
        std::vector<int> held; // its held chunks' indices
        size_t count = 0;
    };
    std::vector<Share> shares;
    qint64 dropped = 0;
    try {
        for (auto &d : droppers_)
            shares.push_back({d.first, &d.second, {}});
        qint64 excess = inMemory_ - target;
        for (const auto &[store, index] : held_) {
            const auto s = std::find_if(shares.begin(), shares.end(), [store = store](const Share &e) { return e.store == store; });
            if (s == shares.end())
                continue;
            s->held.push_back(index);
            if (excess > 0) {
                ++s->count;
                excess -= ChunkStore::kChunkSize;
            }
        }
        for (Share &s : shares) {
            if (s.count == 0)
                continue;
            std::nth_element(s.held.begin(), s.held.begin() + std::ptrdiff_t(s.count - 1), s.held.end());
            dropped += (*s.drop)(s.held[s.count - 1]);
        }
    } catch (const std::bad_alloc &) { // no room to work it out now: tried again as the next chunk fills
    }
    if (dropped > 0)
        tellDropped(dropped);
}

void SpillPool::tellDropped(qint64 bytes)
{
    if (dropTold_)
        return;
    dropTold_ = true;
    const auto mb = [](qint64 n) { return QString::number((n + (qint64(1) << 19)) >> 20); };
    if (reporter_)
        reporter_->report(QString::fromUtf8("Speicher voll: %1 MB der ältesten empfangenen Daten verworfen.").arg(mb(bytes)),
                          QString::fromUtf8("Empfangene Daten können nicht ausgelagert werden. Im Speicher bleiben "
                                            "höchstens %1 MB; was darüber hinaus kommt, verdrängt die ältesten Daten, "
                                            "bis wieder ausgelagert werden kann.")
                              .arg(mb(hardLimit())));
}

void SpillPool::finishMovingOut()
{
    while (onTheirWay_ > 0 && mover_.waitForDone())
        takeInMoves();
}

void SpillPool::droppedFromFile(qint64 bytes, qint64 stored)
{
    spilled_ -= bytes;
    inFiles_ -= stored;
}
