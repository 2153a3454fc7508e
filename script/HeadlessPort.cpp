// SPDX-License-Identifier: MIT
#include "script/HeadlessPort.h"

#include <QTimer>
#include <cerrno>

#include "base/KError.h"
#include "script/ScriptEngine.h"
#include "script/ScriptSends.h"
#include "wire/LineEnds.h"
#include "wire/ProgramUpload.h"

namespace {
// Lets a script use a serial port without a window. Received bytes go from port_ through lines_,
// which cuts them into lines, to the engine. What the script sends goes out directly through
// write, or piece by piece as the one SendJob held in job_. While job_ is set, direct writes and
// further sends are refused. Opening, closing and a change of rate on an open port cut that job
// first, because it works on the same port. Open, write and the line setters answer with an empty
// string for success, else with the reason.
QString notOpen() { return QStringLiteral("the port is not open"); }
} // namespace

HeadlessPort::HeadlessPort()
{
    // No display to pace: each line reaches the script as it arrives.
    port_.setPromptReception(true);
    connect(&port_, &TComPortN::RxChar, this, &HeadlessPort::received);
    connect(&port_, &TComPortN::Lost, this, [this] {
        if (engine_)
            engine_->portLost(QStringLiteral("%1 went away").arg(port_.Port()));
    });
}

HeadlessPort::~HeadlessPort()
{
    // The job was built on port_, so it goes before the port closes.
    job_.reset();
    port_.Close();
}

void HeadlessPort::applyBaud(int baud)
{
    // A rate without a position among the standard ones is handed over as a custom rate.
    if (StandardRates::positionOf(baud) >= 0)
        port_.setBaudRate(baud);
    else
        port_.setCustomBaudRate(baud);
}

QString HeadlessPort::open(const QString &port, int baud)
{
    // The cut send's done callback is not called, since cancelSend disconnects it first.
    cancelSend();
    port_.Close();
    port_.setPort(port);
    applyBaud(baud > 0 ? baud : StandardRates::kDefault);
    // Half a line left from the previous port must not be joined to the first bytes of this one.
    lines_.clear();
    try {
        port_.Open();
    } catch (const KError &e) {
        return e.detail().isEmpty() ? e.message() : e.message() + QStringLiteral(" (") + e.detail() + QLatin1Char(')');
    }
    return {};
}

QString HeadlessPort::close()
{
    cancelSend();
    port_.Close();
    return {};
}

QString HeadlessPort::setBaud(int baud)
{
    // The rate takes effect when the port opens: it opens again.
    const bool wasOpen = port_.Connected();
    applyBaud(baud);
    if (!wasOpen)
        return {};
    cancelSend();
    port_.Close();
    try {
        port_.Open();
    } catch (const KError &e) {
        return e.message();
    }
    return {};
}

// errno is read directly after the failing call; anything put between the two could overwrite it.
QString HeadlessPort::setDtr(bool on) { return port_.setDtr(on) ? QString() : systemReason(errno); }
QString HeadlessPort::setRts(bool on) { return port_.setRts(on) ? QString() : systemReason(errno); }
QString HeadlessPort::setBreak(bool on) { return port_.setBreak(on) ? QString() : systemReason(errno); }

QString HeadlessPort::sendLine(const QByteArray &text)
{
    return write(text + LineEnds::txBytes(TxLineEnd::Cr));
}

QString HeadlessPort::write(const QByteArray &bytes)
{
    if (!port_.Connected())
        return notOpen();
    // Bytes written now would land in the middle of the running send's data.
    if (job_)
        return QStringLiteral("a send is running");
    try {
        port_.Write(bytes.constData(), int(bytes.size()));
    } catch (const KError &e) {
        return e.message();
    } catch (const KAbort &) {
        return QStringLiteral("the port was lost");
    }
    return {};
}

void HeadlessPort::upload(const QByteArrayList &lines, const QString &name, Done done)
{
    start(std::make_unique<ProgramUpload>(lines, name), std::move(done));
}

void HeadlessPort::sendBytes(const QByteArray &bytes, const QString &, Done done)
{
    start(std::make_unique<BytesSendSource>(bytes), std::move(done));
}

void HeadlessPort::start(std::unique_ptr<SendSource> source, Done done)
{
    if (!port_.Connected()) {
        // A refused send also reports through done, and does so before start returns.
        done(notOpen());
        return;
    }
    if (job_) {
        done(QStringLiteral("a send is running"));
        return;
    }
    job_ = std::make_unique<SendJob>(port_, std::move(source), [] {});
    SendJob *job = job_.get();
    // Connected before start(), so that an end reported during start() is not missed.
    connect(job, &SendJob::ended, this, [this, job, done](SendJob::Outcome outcome) {
        const QString failure = scriptsends::failure(outcome, job->taken(), job->total());
        // The job ends inside its own step: it goes when that has returned.
        job_.release()->deleteLater();
        // job_ is already empty here, so done may begin the next send.
        done(failure);
    });
    job->start();
}

QString HeadlessPort::cancelSend()
{
    if (!job_)
        return {};
    std::unique_ptr<SendJob> job = std::move(job_);
    // Without this, an ended signal raised by cancel() would run the handler above on a job_ that
    // is already empty, and call done as well.
    job->disconnect(this);
    job->cancel();
    const QString cut = scriptsends::failure(SendJob::Outcome::Cancelled, job->taken(), job->total());
    job.release()->deleteLater();
    return cut;
}

void HeadlessPort::received()
{
    const int n = port_.InputCount();
    if (n <= 0)
        return;
    buffer_.resize(n);
    int got = 0;
    try {
        got = port_.Read(buffer_.data(), n);
    } catch (const KError &e) {
        if (engine_)
            engine_->portLost(e.message());
        return;
    }
    const char *p = buffer_.constData();
    // The read may give fewer bytes than InputCount announced, so only got counts.
    qsizetype left = got;
    while (left > 0) {
        const qsizetype stretch = lines_.stretchEnd(p, left);
        // take comes first in the condition, so that lines are assembled even while no engine is
        // set.
        if (lines_.take(p, stretch) && engine_)
            engine_->takeLine(lines_.line()); // may end the script, or close the port
        p += stretch;
        left -= stretch;
    }
}
