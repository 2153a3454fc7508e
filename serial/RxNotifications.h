// SPDX-License-Identifier: MIT
#pragma once
// When the port component reads and when it announces what it read (the
// receive notification): data that trickles in (a board at 921600 baud sends
// a few dozen bytes every millisecond) is collected until the next display
// frame before it is read and announced, so a steady stream costs one wake-up
// per frame instead of one per driver packet; a burst is read at once and
// announced in the next pass of the event loop, slice after slice, so that
// painting and input get their turn in between.
//
// A notification never runs inside another one nor inside a blocking write:
// bytes that arrive meanwhile get a later one. A notification that does not
// take its whole slice (its handler failed) leaves the rest waiting for the
// next arrival, and the driver is watched again whatever is waiting, so that
// the bytes it holds count as that arrival. How much is read is the reader's
// rule (PortReader::room()).
//
// A failure of reading (a hang-up, a device that went away) is told only
// after every byte read before it has been announced: a resetting board's
// last words reach the consumers first. Only a notification that leaves its
// slice untaken (its handler failed) ends that at once.

#include <QObject>
#include <functional>

class FrameThrottle;
class PortReader;
class QSocketNotifier;

class RxNotifications : public QObject {
public:
    // More than this in one frame is a burst (a terminal driver buffers 4 KiB
    // between reads): then every arrival is read at once. 921600 baud brings
    // about 1500 bytes a frame.
    static constexpr int kBurstBytes = 2048;

    // announce: the notification, with the size of the slice on offer.
    // failed: reading met a failure (the system's error; 0: the line hung up).
    RxNotifications(PortReader &reader, std::function<void(int slice)> announce,
                    std::function<void(int error)> failed, QObject *parent);

    // Watches the reader's descriptor for arrivals; readAtOnce: the device
    // already holds data, read in the next pass of the event loop.
    void start(bool readAtOnce = false);
    // Ends the watching and forgets what was pending (the port closes).
    void stop();
    // Stops waking up for the descriptor (after a failure that would repeat
    // at every wake-up).
    void stopWatching();
    // While on, trickling data is read and announced at every arrival, not
    // collected per frame: for a session without a display, which answers
    // each line at once (a script). Off at start.
    void setPrompt(bool on) { prompt_ = on; }

    // While a blocking write runs: no notification; what arrives is taken by
    // the write and announced when it ends.
    void writeBegins() { writing_ = true; }
    void writeEnds();
    // Bytes were read while the write waited.
    void arrivedWhileWriting() { pending_ = true; }
    bool writing() const { return writing_; }

private:
    void onReadable();
    void onCollected();
    void post();
    void deliver();
    void resume(bool whateverIsWaiting);
    void watch(bool on);
    // Reading met a failure: told when the queue is empty.
    void fail(int error);
    void tellFailure();

    PortReader &reader_;
    std::function<void(int)> announce_;
    std::function<void(int)> failed_;
    QSocketNotifier *notifier_ = nullptr;
    FrameThrottle *collect_;
    bool scheduled_ = false;  // a notification is posted
    bool notifying_ = false;  // one runs
    bool writing_ = false;    // a blocking write runs
    bool pending_ = false;    // bytes came while one of those ran
    bool held_ = false;       // the driver is not watched until the queue has room
    bool prompt_ = false;     // every arrival announced at once
    int failure_ = -1;        // a failure met, told after the waiting bytes (-1: none)
};
