// SPDX-License-Identifier: MIT
#pragma once
// What a script's jobs send: a file's bytes as they are, in chunks of the
// send's step, and the words for how a send ended, for the step's failure.

#include <QByteArray>
#include <QString>

#include "wire/SendJob.h"

class BytesSendSource : public SendSource {
public:
    explicit BytesSendSource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    qint64 total() const override { return bytes_.size(); }
    bool next(SendChunk &chunk) override
    {
        if (at_ >= bytes_.size())
            return false;
        const qsizetype n = qMin<qsizetype>(SendJob::kStepBytes, bytes_.size() - at_);
        chunk.bytes = bytes_.mid(at_, n);
        chunk.indicate = true;
        at_ += n;
        return true;
    }

private:
    QByteArray bytes_;
    qsizetype at_ = 0;
};

namespace scriptsends {
// Empty for a finished send, else how it ended.
inline QString failure(SendJob::Outcome outcome)
{
    switch (outcome) {
    case SendJob::Outcome::Running:
    case SendJob::Outcome::Finished: return {};
    case SendJob::Outcome::Cancelled: return QStringLiteral("cancelled");
    case SendJob::Outcome::Failed: return QStringLiteral("failed");
    case SendJob::Outcome::TimedOut: return QStringLiteral("the port took nothing more");
    case SendJob::Outcome::Cut: return QStringLiteral("the port was lost");
    }
    return {};
}
// The same with how far it got.
inline QString failure(SendJob::Outcome outcome, qint64 taken, qint64 total)
{
    const QString why = failure(outcome);
    return why.isEmpty() ? why : why + QStringLiteral(" after %1 of %2 bytes").arg(taken).arg(total);
}
} // namespace scriptsends
