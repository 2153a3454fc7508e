// SPDX-License-Identifier: MIT
#include "link/SerialLink.h"

#include <QCheckBox>
#include <utility>

#include "base/Errors.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"

// Writes command lines and whole transfers to the port through SendJob objects, of which at most
// one exists: lineJob_ carries the queued lines, job_ a transfer, and either being set refuses the
// other kind. Both report through an ended signal, whose handler first clears the pointer and then
// tells the listeners, so a listener may start the next send. A job can end inside its own
// start(), so the members its handler reads are set before that call.
SerialLink::SerialLink(TComPortN &port, TLedCheck &portLamp, TLedCheck &txLamp)
    : ComPort(port), LED_Comport(portLamp), LED_TxD(txLamp)
{
    QObject::connect(&Timer_Tx, &TPrecTimer::OnTimer, &Timer_Tx, [this] { guarded([this] { Timer_TxTimer(); }); });
}

SerialLink::~SerialLink() = default; // the jobs are its children

bool SerialLink::portLampOn() const { return LED_Comport.Checked(); }

void SerialLink::txIndication()
{
    LED_TxD.setChecked(true);
    Timer_Tx.setEnabled(true);
}

QString SerialLink::notSentText(const QString &what, const QString &why)
{
    // Both texts go in with one arg() call, so a command that itself contains "%2" is shown as
    // typed and not filled in.
    return QString::fromUtf8("%1 nicht gesendet: %2").arg(what, why);
}

QString SerialLink::refusedText(const QString &what) { return notSentText(what, QString::fromUtf8("ein Senden läuft")); }

bool SerialLink::sendV24(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QString what = QString::fromUtf8("„%1“").arg(text);
    if (!portLampOn()) {
        // An unset deviceAwaited counts as not waiting; calling an empty std::function would
        // throw.
        const bool awaited = deviceAwaited && deviceAwaited();
        emit sendRefused(notSentText(what, awaited ? QString::fromUtf8("warte auf Gerät") : QStringLiteral("Port geschlossen")));
        return false;
    }
    if (sending()) {
        emit sendRefused(refusedText(what));
        return false;
    }
    // The flag is used up only here, after the refusals, so a refused line leaves it set for the
    // next one. With CR as line end, "G" then goes out as CR G CR.
    QByteArray bytes = std::exchange(endHalfLine_, false) ? lineEnd_ : QByteArray();
    bytes += text.toLatin1();
    bytes += lineEnd_;
    if (lineJob_) { // after the lines that wait
        lines_->add(std::move(bytes), text);
        return true;
    }
    auto queue = std::make_unique<CommandQueue>([this](const QString &sent) { lineSent(sent); });
    queue->add(std::move(bytes), text);
    // The job owns the queue; this plain pointer is valid only until linesEnded() clears it.
    lines_ = queue.get();
    lineJob_ = new SendJob(ComPort, std::move(queue), [this] { txIndication(); });
    lineJob_->setParent(this);
    lineJob_->setLossToldByPort(true);
    connect(lineJob_, &SendJob::ended, this, &SerialLink::linesEnded);
    // Set before start(), because linesEnded() may overwrite it during that call; lineJob_ may be
    // null afterwards, so the result is read from here.
    linesOutcome_ = SendJob::Outcome::Running;
    lineJob_->start(); // mostly the driver takes it here and the job has ended
    return linesOutcome_ == SendJob::Outcome::Running || linesOutcome_ == SendJob::Outcome::Finished;
}

void SerialLink::lineSent(const QString &text)
{
    if (CB_TX_en && Memo_TX && CB_TX_en->isChecked())
        Memo_TX->appendLine(text);
    for (const auto &observer : sentLineObservers_)
        observer(text);
}

void SerialLink::linesEnded(SendJob::Outcome outcome)
{
    // The lines that still waited go with the job.
    SendJob *job = std::exchange(lineJob_, nullptr);
    lines_ = nullptr;
    linesOutcome_ = outcome;
    job->deleteLater();
    if (outcome == SendJob::Outcome::TimedOut || outcome == SendJob::Outcome::Failed)
        emit commandLinesFailed();
}

void SerialLink::setTransmitLog(QCheckBox *enable, TLogView *log)
{
    CB_TX_en = enable;
    Memo_TX = log;
}

bool SerialLink::startSend(const QString &what, std::unique_ptr<SendSource> source, Ended onEnded)
{
    if (sending() || linesWaiting()) {
        emit sendRefused(refusedText(what));
        return false;
    }
    job_ = new SendJob(ComPort, std::move(source), [this] { txIndication(); });
    job_->setParent(this);
    onEnded_ = std::move(onEnded);
    connect(job_, &SendJob::progressed, this, &SerialLink::sendProgressed);
    connect(job_, &SendJob::ended, this, &SerialLink::jobEnded);
    // Emitted before start(), so that listeners see the start before an end that comes within that
    // call.
    emit sendStarted(job_->total());
    job_->start();
    return true;
}

void SerialLink::cancelSend()
{
    if (job_)
        job_->cancel();
    if (lineJob_)
        lineJob_->cancel();
}

void SerialLink::jobEnded(SendJob::Outcome outcome)
{
    // The job is released once its own step has returned; the next send may
    // start from here (a cyclic tick that fell due meanwhile).
    SendJob *job = job_;
    job_ = nullptr;
    // A send cancelled before its first byte left nothing on the board, so no extra line end is
    // needed.
    if (outcome == SendJob::Outcome::Cancelled && job->taken() > 0)
        endHalfLine_ = true; // the board holds part of a line
    // Moved out first, since the callback may call startSend(), which stores a new one in
    // onEnded_.
    Ended onEnded = std::move(onEnded_);
    onEnded_ = nullptr;
    // Deletion is deferred: the job is still emitting, and its counts are read below.
    job->deleteLater();
    emit sendEnded(outcome, job->taken(), job->total());
    if (onEnded)
        onEnded(outcome);
}

void SerialLink::Timer_TxTimer()
{
    if (!Timer_Tx.Enabled())
        return;
    Timer_Tx.setEnabled(false);
    LED_TxD.setChecked(false);
}
