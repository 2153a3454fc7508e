// SPDX-License-Identifier: MIT
#pragma once
// A file saved whole or not at all. What is written goes to a new file beside
// the target, which takes the target's place only when it is complete
// (commit()); a failure, a signal or a crash before that leaves the previous
// file as it was. An existing target that is no regular file (a device such
// as /dev/null) cannot be replaced and is written directly; a pipe, a socket
// or a terminal, whose writes could wait without end, is refused
// (openWriteTarget()). A file in a folder where no new file can be made is
// not saved at all (the failure says why): it is never overwritten in place.
//
// The constructor throws the "kann nicht erstellt werden" failure; write()
// and commit() throw "Stream-Schreibfehler" with the file's path and the
// system's reason as its detail. It may be handed to another thread, which
// then uses it alone.

#include <QByteArray>
#include <QString>
#include <memory>

class QSaveFile;

class TSaveFile {
public:
    explicit TSaveFile(const QString &path);
    // Without commit(): the new file is dropped, the target stays as it was.
    ~TSaveFile();
    TSaveFile(const TSaveFile &) = delete;
    TSaveFile &operator=(const TSaveFile &) = delete;

    void write(const char *data, qint64 size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    // Writes what is buffered, puts it on the disk and lets the new file take
    // the target's place.
    void commit();
    // The target's full path.
    const QString &path() const { return path_; }
    qint64 written() const { return written_; }

private:
    void flushBuffer();
    void writeOut(const char *data, qint64 size);
    [[noreturn]] void fail(const QString &reason);

    QString path_;
    std::unique_ptr<QSaveFile> save_; // null when written directly
    int directFd_ = -1;
    QByteArray buffer_;
    qint64 written_ = 0;
    bool failed_ = false;
};
