// SPDX-License-Identifier: MIT
#include "serial/RxNotifications.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <utility>

#include "serial/DeviceLoss.h"
#include "base/Errors.h"
#include "base/FrameThrottle.h"
#include "serial/PortReader.h"

RxNotifications::RxNotifications(PortReader &reader, std::function<void(int slice)> announce,
                                 std::function<void(int error)> failed, QObject *parent)
    : QObject(parent), reader_(reader), announce_(std::move(announce)), failed_(std::move(failed)),
      // Collected data is read at the displays' frame, in the same wake-up.
      collect_(new FrameThrottle([this] { onCollected(); }, this))
{
}

void RxNotifications::start(bool readAtOnce)
{
    notifier_ = new QSocketNotifier(reader_.descriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &RxNotifications::onReadable);
    if (readAtOnce)
        QMetaObject::invokeMethod(notifier_, [this] { onReadable(); }, Qt::QueuedConnection);
}

void RxNotifications::stop()
{
    collect_->cancel();
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    pending_ = false;
    held_ = false;
    failure_ = -1;
}

void RxNotifications::watch(bool on)
{
    if (notifier_)
        notifier_->setEnabled(on);
}

void RxNotifications::stopWatching() { watch(false); }

void RxNotifications::writeEnds()
{
    writing_ = false;
    if (pending_) { // bytes that arrived during the write get their notification now
        pending_ = false;
        post();
    }
}

void RxNotifications::onReadable()
{
    if (reader_.room(false) == 0) {
        // Enough waiting: the driver holds the rest until a slice has been
        // taken (resume()); a notifier left on would wake the loop for
        // nothing meanwhile. Bytes in the driver are an arrival, though: the
        // bytes left waiting after a failed notification get their next one.
        watch(false);
        held_ = true;
        if (!scheduled_)
            deliver();
        return;
    }
    int error = 0;
    const int got = reader_.read(false, error);
    if (got < 0)
        return fail(error);
    if (got == 0) {
        // Readable but nothing read: the line may have hung up, which would
        // wake us up without end.
        if (DeviceLoss::lineHungUp(reader_.descriptor()))
            fail(0);
        return;
    }
    if (prompt_) {
        deliver();
        return;
    }
    if (got < kBurstBytes) {
        // Trickling data: collect for a while instead of waking up for every packet.
        watch(false);
        collect_->request();
        deliver();
        return;
    }
    // A burst: reading the driver and handling a slice are two passes of the
    // event loop, so that painting and input get their turn between them too.
    post();
}

void RxNotifications::onCollected()
{
    if (reader_.descriptor() < 0)
        return;
    int error = 0;
    const int got = reader_.read(false, error);
    if (got < 0)
        return fail(error);
    if (got > 0 && got < kBurstBytes)
        collect_->request(); // still trickling
    else
        watch(true); // a burst, or quiet again: wake up at the next byte
    if (got > 0)
        deliver();
}

void RxNotifications::fail(int error)
{
    if (failure_ >= 0)
        return;
    if (reader_.backlog() == 0)
        return failed_(error);
    // The failure would wake us up without end: the driver is not watched
    // any more, and the waiting bytes are announced first (deliver()).
    failure_ = error;
    collect_->cancel();
    watch(false);
    held_ = false;
    post();
}

void RxNotifications::post()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            scheduled_ = false;
            deliver();
        },
        Qt::QueuedConnection);
}

void RxNotifications::deliver()
{
    if (reader_.descriptor() < 0)
        return;
    if (notifying_ || writing_) {
        pending_ = true;
        return;
    }
    const int slice = reader_.nextSlice();
    if (slice <= 0)
        return tellFailure();
    QElapsedTimer cost;
    cost.start();
    {
        notifying_ = true;
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done{notifying_};
        UnpromptedScope notification;
        reader_.offer(slice);
        announce_(slice);
    }
    const int taken = slice - reader_.endOffer();
    reader_.adaptSlice(taken, cost.nsecsElapsed());
    // The rest of a flood follows at once; after a failure (the slice was not
    // taken whole) the waiting bytes wait for the next arrival, as before, so
    // the driver must be watched again whatever is waiting.
    const bool more = taken == slice && reader_.available() > 0;
    if (failure_ >= 0 && !more)
        return tellFailure(); // the last byte read before it is announced, or its handler failed
    resume(!more);
    if (pending_ || more) {
        pending_ = false;
        post();
    }
}

void RxNotifications::tellFailure()
{
    if (failure_ < 0)
        return;
    pending_ = false;
    failed_(std::exchange(failure_, -1));
}

void RxNotifications::resume(bool whateverIsWaiting)
{
    if (!held_ || reader_.descriptor() < 0 || (!whateverIsWaiting && reader_.room(false) == 0))
        return;
    held_ = false;
    if (!collect_->pending())
        watch(true);
}
