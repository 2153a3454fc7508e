// SPDX-License-Identifier: MIT
#pragma once
// One send that runs while the window lives: a file, a program upload. Its
// bytes come from a source chunk by chunk and go to the port as the driver
// takes them; when the driver's queue is full the send waits for it from the
// event loop, so the window answers, reception goes on (a board that echoes
// every byte under flow control gets its echo read) and the user can stop it.
//
// What stays as with a write that waits: the bytes go out in order and byte
// for byte, a source's later chunks (the end bytes) only after the earlier
// ones, every step runs on the user-interface thread as one handler. A step
// writes at most kStepBytes before it gives the event loop its turn.
//
// A source may grow while the send runs (command lines added while one
// waits): its total is read again with each chunk.
//
// How a send ends:
//  - Finished: the source had no more bytes.
//  - Cancelled: cancel(), from the user; the bytes the driver holds are
//    dropped (a slow line stops at once), no further byte goes out.
//  - Failed: the source failed (the file was cut short, an end byte is no
//    integer) or a write failed; the failure's box.
//  - TimedOut: the driver took nothing of a chunk for the write time-out
//    (100 ms per byte of the chunk plus 1000 ms, on the send's clock); the
//    component's write failure in the box.
//  - Cut: the device went away (also while someone waits to reopen it); the
//    box says how far the send got (or the port's failure tells it).
// A cancelled or timed-out send drops what the driver holds of it, and its
// count of bytes taken is then what left (as far as the driver tells); a
// failed source leaves the bytes before its failure to go out.
// A send started by a tick or a notification reports under UnpromptedScope,
// so a failure that repeats is held back as any repeated failure is.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "serial/PortWriter.h"
#include "serial/WriteResult.h"

class Clock;
class ClockTimer;
class TComPortN;

// One piece of a send with the write time-out of its own size, as one write
// call of it would have.
struct SendChunk {
    QByteArray bytes;
    bool indicate = true; // light the TxD lamp before its first byte
};

class SendSource {
public:
    virtual ~SendSource() = default;
    // All bytes the send will write, for its progress.
    virtual qint64 total() const = 0;
    // Fills chunk with the next piece; false when there is none. May throw
    // KError: the send then fails after the bytes before.
    virtual bool next(SendChunk &chunk) = 0;
    // What a cut send leaves on the board beyond its byte count (an upload's
    // lines), as a line for its box; empty for nothing more.
    virtual QString cutDetail(qint64 taken) const
    {
        Q_UNUSED(taken);
        return {};
    }
};

class SendJob : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Running, Finished, Cancelled, Failed, TimedOut, Cut };

    // clock: what its waits and its time-out run on (the maker's, on the
    // user-interface thread); it outlives the send. indicate: the transmit
    // indication, before the first byte of a chunk that asks for it.
    SendJob(Clock &clock, TComPortN &port, std::unique_ptr<SendSource> source, std::function<void()> indicate);
    ~SendJob() override;

    // Writes what the driver takes at once, then goes on from the event loop.
    void start();
    // Stops at once, if it runs; no box.
    void cancel();

    Outcome outcome() const { return outcome_; }
    bool running() const { return outcome_ == Outcome::Running; }
    qint64 taken() const { return taken_; } // bytes the driver took
    qint64 total() const { return total_; }

    // A lost device is told by the port's own failure (what a command line
    // shows), not by the box of a cut send. Before start().
    void setLossToldByPort(bool on) { lossToldByPort_ = on; }

    // Says, when bytes went out, that the next command line ends the
    // board's half line first.
    static QString cancelledText(qint64 taken, qint64 total);
    static QString cutText(const QString &port, qint64 taken, qint64 total);
    static QString timedOutText(const QString &port, qint64 taken, qint64 total);
    // The write time-out of a chunk of this many bytes: a blocking write's.
    static qint64 timeoutMs(qsizetype bytes) { return PortWriter::timeoutMs(bytes); }

    static constexpr int kStepBytes = 64 * 1024;

signals:
    void progressed(qint64 taken, qint64 total);
    void ended(SendJob::Outcome outcome);

private:
    void step();
    // The write that ended the steps when it failed or met a loss.
    WriteResult writeSteps();
    // full: the driver took less than it was offered.
    void waitForDriver(bool full);
    void portLost();
    void end(Outcome outcome, const QString &message = {});

    Clock &clock_;
    TComPortN &port_;
    std::unique_ptr<SendSource> source_;
    std::function<void()> indicate_;
    std::unique_ptr<ClockTimer> deadline_;
    QMetaObject::Connection lostConnection_, writableConnection_;
    SendChunk chunk_;
    qsizetype at_ = 0;         // bytes of chunk_ the driver took
    qint64 deadlineMs_ = 0;    // when chunk_ times out, on clock_
    qint64 taken_ = 0;
    qint64 total_ = 0;
    Outcome outcome_ = Outcome::Running;
    bool unprompted_ = false;  // started by a tick or a notification
    bool started_ = false;
    bool lossToldByPort_ = false;
};
