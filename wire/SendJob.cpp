// SPDX-License-Identifier: MIT
#include "wire/SendJob.h"

#include <cerrno>
#include <climits>
#include <optional>

#include "base/Clock.h"
#include "base/Errors.h"
#include "base/KError.h"
#include "serial/TComPortN.h"

// Feeds a source's chunks to a serial port in steps run from the event loop. After start() has
// made the first step, the port's Writable signal or the deadline timer calls step() again, and
// writeSteps() goes on from the place kept in chunk_ and at_. Between steps waitForDriver() sets
// up what brings the next one. Except in the destructor, a send finishes through end(), which
// settles outcome_ once; a later step, loss or cancel sees that and does nothing.
SendJob::SendJob(Clock &clock, TComPortN &port, std::unique_ptr<SendSource> source, std::function<void()> indicate)
    : clock_(clock), port_(port), source_(std::move(source)), indicate_(std::move(indicate)),
      deadline_(clock_.timer([this] { step(); }))
{
    deadline_->setSingleShot(true);
    total_ = source_->total();
}

// Unlike cancel(), this neither emits ended() nor drops what the driver holds. The port must still
// exist if the send is running.
SendJob::~SendJob()
{
    if (running()) {
        outcome_ = Outcome::Cancelled;
        port_.watchWritable(false);
    }
}

QString SendJob::cancelledText(qint64 taken, qint64 total)
{
    QString text = QStringLiteral("Senden abgebrochen nach %1 von %2 Bytes").arg(taken).arg(total);
    if (taken > 0)
        text += QString::fromUtf8("; das nächste Kommando beginnt mit einem Zeilenende");
    return text;
}

QString SendJob::cutText(const QString &port, qint64 taken, qint64 total)
{
    return QStringLiteral("Senden abgebrochen: %1 getrennt nach %2 von %3 Bytes").arg(port).arg(taken).arg(total);
}

QString SendJob::timedOutText(const QString &port, qint64 taken, qint64 total)
{
    return TComPortN::writeFailedText(ETIMEDOUT) +
           QString::fromUtf8("\n%1: nimmt nichts mehr an, nach %2 von %3 Bytes").arg(port).arg(taken).arg(total);
}

// The first step runs inside this call, so a short send can emit ended() before start() returns:
// connect to the signals first.
void SendJob::start()
{
    if (started_)
        return;
    started_ = true;
    // Kept for later steps, which come from a signal or the timer when the starter's scope is
    // gone.
    unprompted_ = runningUnprompted();
    lostConnection_ = connect(&port_, &TComPortN::Lost, this, &SendJob::portLost);
    writableConnection_ = connect(&port_, &TComPortN::Writable, this, &SendJob::step);
    step();
}

void SendJob::cancel() { end(Outcome::Cancelled); }

void SendJob::step()
{
    if (!running())
        return;
    std::optional<UnpromptedScope> unprompted;
    if (unprompted_)
        unprompted.emplace();
    bool failed = false;
    guarded([&] {
        WriteResult last;
        try {
            last = writeSteps();
        } catch (...) {
            failed = true; // the source failed: its box
            throw;
        }
        if (last.lost()) {
            // The port has closed and said Lost(), which cut the send with
            // its box (portLost()), or leaves the box to the port's failure.
            if (lossToldByPort_) {
                const QString failure = port_.failureText(last);
                if (!failure.isEmpty())
                    raise(failure);
            }
            return;
        }
        if (!last.ok()) {
            failed = true;
            raise(port_.failureText(last));
        }
    });
    // Ended outside guarded(), so the error is handled before ended() goes out. A loss leaves
    // failed unset because portLost() has ended the send.
    if (failed)
        end(Outcome::Failed);
}

WriteResult SendJob::writeSteps()
{
    const qint64 before = taken_;
    qint64 budget = kStepBytes;
    bool full = false;
    for (;;) {
        // Tested before the budget: if the driver takes all, a last chunk of 65536 bytes finishes
        // in this step, while 100000 bytes need two, 65536 and 34464. The empty chunk_ at the
        // start also leads here.
        if (at_ == chunk_.bytes.size()) {
            if (!source_->next(chunk_)) {
                if (taken_ != before)
                    emit progressed(taken_, total_);
                end(Outcome::Finished);
                return {};
            }
            at_ = 0;
            total_ = source_->total();
            // Set once per chunk; a partial take does not extend it. 200 bytes get 100 * 200 +
            // 1000 = 21000 ms.
            deadlineMs_ = clock_.nowMs() + timeoutMs(chunk_.bytes.size());
            if (chunk_.indicate && indicate_ && !chunk_.bytes.isEmpty())
                indicate_();
            continue;
        }
        if (budget <= 0)
            break;
        const qsizetype wanted = qMin<qsizetype>(budget, chunk_.bytes.size() - at_);
        const WriteResult r = port_.WriteSome(chunk_.bytes.constData() + at_, int(wanted));
        if (!r.ok())
            return r; // nothing of it was taken
        at_ += r.taken;
        taken_ += r.taken;
        budget -= r.taken;
        if (r.status == WriteResult::Status::Full) {
            full = true;
            break;
        }
    }
    if (taken_ != before)
        emit progressed(taken_, total_);
    waitForDriver(full);
    return {};
}

void SendJob::waitForDriver(bool full)
{
    // Either way the next step comes when the driver can take more: at once
    // after a step that used its budget, else when its queue has room again.
    port_.watchWritable(true);
    if (!full) {
        deadline_->stop();
        return;
    }
    const qint64 left = deadlineMs_ - clock_.nowMs();
    if (left > 0) {
        // A chunk of 30000000 bytes has 3000001000 ms, more than an int holds; when the capped
        // timer fires, step() writes again and the rest is worked out anew.
        deadline_->start(int(qMin<qint64>(left, INT_MAX)));
        return;
    }
    end(Outcome::TimedOut, timedOutText(port_.Port(), taken_, total_));
}

void SendJob::portLost()
{
    if (!running())
        return;
    if (lossToldByPort_) {
        end(Outcome::Cut);
        return;
    }
    QString message = cutText(port_.Port(), taken_, total_);
    const QString detail = source_->cutDetail(taken_);
    if (!detail.isEmpty())
        message += QLatin1Char('\n') + detail;
    end(Outcome::Cut, message);
}

void SendJob::end(Outcome outcome, const QString &message)
{
    if (!running())
        return;
    // Set first, so that a call coming back in from the port or the box finds the send over.
    outcome_ = outcome;
    deadline_->stop();
    port_.watchWritable(false);
    // With 5000 bytes taken and 1200 dropped, 3800 remain; the count never falls below zero.
    if (outcome == Outcome::Cancelled || outcome == Outcome::TimedOut)
        taken_ = qMax<qint64>(0, taken_ - port_.dropOutput());
    disconnect(lostConnection_);
    disconnect(writableConnection_);
    if (!message.isEmpty()) {
        std::optional<UnpromptedScope> unprompted;
        if (unprompted_)
            unprompted.emplace();
        reportError(message);
    }
    emit ended(outcome);
}
