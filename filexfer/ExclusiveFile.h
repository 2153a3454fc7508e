#pragma once
// A file opened for reading with exclusive access: while it is open no other
// opener that asks for access, this program included, can open it, so its
// content and size stay as they were when it was opened. On Linux the access is
// a non-blocking exclusive flock on the open file.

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
    // Reads up to n bytes at the read position; the count read, 0 at the end
    // of the file or when the read fails.
    qint64 read(char *buffer, qint64 n);

private:
    ExclusiveFile(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
    int fd_;
    QString path_;
};
