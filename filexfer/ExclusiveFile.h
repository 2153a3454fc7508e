// SPDX-License-Identifier: MIT
#pragma once
// A file opened for reading with exclusive access: while it is open no other
// opener that takes the same lock, this program included, can open it (a
// regular file; a device or a pipe is opened without a lock). On
// Linux the access is a non-blocking exclusive flock on the open file, which is
// advisory: other programs can still change, truncate or remove the file. Its
// content and size can therefore change after opening, and every read checks
// that it got the bytes it asked for.

#include <QString>
#include <QtGlobal>
#include <memory>

class ExclusiveFile {
public:
    // Opens the file; throws "Datei %s kann nicht geöffnet werden. %s" (full
    // path, the system's reason) when it is missing, not readable, a folder, or
    // held by another opener.
    static std::unique_ptr<ExclusiveFile> open(const QString &path);
    ~ExclusiveFile();
    ExclusiveFile(const ExclusiveFile &) = delete;
    ExclusiveFile &operator=(const ExclusiveFile &) = delete;

    const QString &path() const { return path_; }
    // The size in bytes at this moment.
    qint64 size() const;
    void seekToStart();
    // Reads n bytes at the read position and returns the count read, which is
    // less than n only at the end of the file. A failing read throws "Datei %s
    // kann nicht gelesen werden. %s" (full path, the system's reason).
    qint64 read(char *buffer, qint64 n);
    // Throws the read failure of a file that ended at the read position,
    // before the bytes the caller expected.
    [[noreturn]] void raiseEndedEarly() const;

private:
    ExclusiveFile(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    QString path_;
    qint64 position_ = 0;
};
