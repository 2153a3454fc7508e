// SPDX-License-Identifier: MIT
#pragma once
// A log's log file: every line the log gets is appended to a file as it
// arrives, as a saved log holds it (Latin-1, each line followed by CR LF),
// and reaches the file within a second, so a crash loses at most the last
// second. An existing file keeps what it holds. A failure to write (a full
// disk; the file or its folder removed, noticed when the next lines go out)
// closes the file, shows the file error once in the standard error box, with
// the path and the system's reason, and tells the owner, who unchecks its
// switch; the log itself is not touched.

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "base/Clock.h"
#include "store/LineSink.h"

#include "base/KError.h"
class TWriteFile;

class TLogFile : public QObject, public TLineSink {
    Q_OBJECT
public:
    explicit TLogFile(QObject *parent = nullptr);
    ~TLogFile() override;

    // Opens path for appending, created when missing; throws the file
    // failures. A pipe, a socket or a terminal, which could hold up every
    // line received, is refused with its reason (openWriteTarget()).
    void open(const QString &path);
    // Writes what is pending and closes; a failure is reported as above.
    void close();
    // The same at the program's end, when no box can come any more: the
    // failure is returned to be told on the way out, and the owner is not
    // called.
    std::optional<KError> closeAtExit();
    bool isOpen() const { return file_ != nullptr; }
    // Called after a failure has closed the file.
    void setOnFailure(std::function<void()> onFailure) { onFailure_ = std::move(onFailure); }

    // A name for a new log file, with the date and time of now.
    static QString defaultName();

    void line(const char *latin1, qint64 size) override;
    void timeStamp(int msecsSinceMidnight) override;

private:
    static constexpr int kFlushMs = 500;
    void write(const char *latin1, qint64 size);
    void flush();
    void fail(const KError &failure);

    std::unique_ptr<TWriteFile> file_;
    std::unique_ptr<ClockTimer> flushTimer_; // on the installed clock
    std::function<void()> onFailure_;
};
