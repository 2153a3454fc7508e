// SPDX-License-Identifier: MIT
#include "store/LogFile.h"

#include <QDateTime>

#include <cstring>

#include "base/Clock.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/KError.h"
#include "store/LineStore.h"

TLogFile::TLogFile(QObject *parent) : QObject(parent), flushTimer_(Clock::current().timer([this] { flush(); }))
{
    flushTimer_->setSingleShot(true);
}

TLogFile::~TLogFile()
{
    // The program ends with the file open: what is pending still goes out;
    // a failure now has nobody left to tell.
    if (file_) {
        try {
            file_->close();
        } catch (const KError &) {
        }
    }
}

QString TLogFile::defaultName()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("'RX-Log_'yyyy-MM-dd_HH-mm-ss'.txt'"));
}

void TLogFile::open(const QString &path)
{
    close();
    file_ = std::make_unique<TWriteFile>(path);
}

void TLogFile::close()
{
    flushTimer_->stop();
    if (!file_)
        return;
    try {
        file_->flush(); // to the file the lines were written for, also when it was renamed (rotated)
        file_->checkStillThere();
        file_->close();
        file_.reset();
    } catch (const KError &e) {
        fail(e);
    }
}

std::optional<KError> TLogFile::closeAtExit()
{
    flushTimer_->stop();
    const std::unique_ptr<TWriteFile> file = std::move(file_);
    if (!file)
        return std::nullopt;
    try {
        file->checkStillThere();
        file->close();
    } catch (const KError &e) {
        return e;
    }
    return std::nullopt;
}

void TLogFile::write(const char *latin1, qint64 size)
{
    if (!file_)
        return;
    try {
        file_->writeLine(latin1, size);
    } catch (const KError &e) {
        return fail(e);
    }
    if (!flushTimer_->isActive())
        flushTimer_->start(kFlushMs);
}

void TLogFile::line(const char *latin1, qint64 size) { write(latin1, size); }

void TLogFile::timeStamp(int msecsSinceMidnight)
{
    char text[LineStore::kTimeStampLength];
    LineStore::formatTimeStamp(msecsSinceMidnight, text);
    write(text, LineStore::kTimeStampLength);
}

void TLogFile::flush()
{
    if (!file_)
        return;
    // A file removed meanwhile (or its folder) would take every line and
    // keep none: that is told at the first flush after it. The pending lines
    // go out first: a file renamed away (a log rotation) keeps them.
    try {
        file_->flush();
        file_->checkStillThere();
    } catch (const KError &e) {
        fail(e);
    }
}

void TLogFile::fail(const KError &failure)
{
    flushTimer_->stop();
    file_.reset();
    if (onFailure_)
        onFailure_();
    reportError(failure.message(), failure.detail());
}
