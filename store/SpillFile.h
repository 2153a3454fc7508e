// SPDX-License-Identifier: MIT
#pragma once
// An anonymous temporary file under $TMPDIR (or /tmp) for data moved out of
// memory. It has no name from the moment it exists (O_TMPFILE, or a name that
// is removed at once), so the system frees it when the file is closed, at
// exit and also after a crash. It is created at the first write.

#include <QByteArray>

class SpillFile {
public:
    SpillFile() = default;
    ~SpillFile() { close(); }
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;

    // Writes size bytes at offset; false when the file cannot be created or
    // written (nothing is reported: the caller keeps its data instead).
    bool write(qint64 offset, const char *data, qint64 size);
    // Reads size bytes from offset; false when they cannot be read whole.
    bool read(qint64 offset, char *out, qint64 size) const;
    // Gives the disk space of size bytes at offset back (they read as
    // zeros); nothing happens where the file system cannot.
    void discard(qint64 offset, qint64 size);
    // Closes the file, and with it its contents go.
    void close();
    // Hands the open file over (-1 when none) and forgets it: closing it,
    // which drops what it holds, is then the caller's (it can take a while
    // for a large file).
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    bool isOpen() const { return fd_ >= 0; }

    // Creates the file unless it is open; false when it cannot be created.
    bool open();
    // The system's error of the last open() or write() that failed.
    int lastError() const { return lastError_; }
    // The folder the file is made in: $TMPDIR, else /tmp.
    static QByteArray folder();

private:
    int fd_ = -1;
    int lastError_ = 0;
};
