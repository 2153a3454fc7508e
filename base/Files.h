// SPDX-License-Identifier: MIT
#pragma once
// File access with the failure messages the user sees. Files are opened and
// closed inside the handler that uses them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Messages shared by every handler that opens or creates files.
namespace FileMessages {
QString cannotOpen(const QString &path, const QString &reason);   // Datei %s kann nicht geöffnet werden. %s
QString cannotCreate(const QString &path, const QString &reason); // Datei "%s" kann nicht erstellt werden. %s
QString writeError();                                             // Stream-Schreibfehler
QString cannotRead(const QString &path, const QString &reason);   // Datei %s kann nicht gelesen werden. %s
// The reason of a read that came to the end of the file before the bytes the
// file held when it was opened.
QString endedEarly(qint64 bytesRead);
QString readError();                                              // Stream-Lesefehler
// The reason a pipe, a socket or a terminal is not written to (openWriteTarget()).
QString writesCanWait();
// A save that could not read back all it was to write (the file was not
// replaced): Datei "%s" nicht gespeichert, unvollständig: N von M Zeilen
QString incomplete(const QString &path, qint64 done, qint64 total, const QString &unit);
} // namespace FileMessages

// Opens path for writing (O_WRONLY with flags, such as O_CREAT | O_APPEND)
// without waiting: a target whose writes could wait without end, and so hold
// up whoever writes (a pipe, whose reader may never read or never come; a
// socket; a terminal, which its flow control may hold), is refused; a device
// opens without waiting for its carrier. The descriptor comes back in
// blocking mode; -1 with the reason the user sees when it is refused or the
// open fails.
int openWriteTarget(const QByteArray &native, int flags, QString *reason);

// Reads up to n bytes from fd into buffer: fewer only at the end of the file.
// Returns the count read, or -1 with errno set when a read fails.
qint64 readUpTo(int fd, char *buffer, qint64 n);

// A file opened for appending (created when missing), buffered, written with
// write(2) so that a full device is reported at once: an existing file keeps
// what it holds. The constructor throws the "kann nicht erstellt werden"
// failure (or "kann nicht geöffnet werden" for a file that exists, with the
// reason for a target that openWriteTarget() refuses), write()
// and close() throw "Stream-Schreibfehler". Files saved whole are TSaveFile's.
class TWriteFile {
public:
    explicit TWriteFile(const QString &path);
    ~TWriteFile();
    TWriteFile(const TWriteFile &) = delete;
    TWriteFile &operator=(const TWriteFile &) = delete;

    void write(const char *data, qint64 size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    // Writes the line's Latin-1 bytes and CR LF: a line as every file of
    // lines holds it (a saved log, a log file).
    void writeLine(const char *latin1, qint64 size);
    void writeLine(QByteArrayView latin1) { writeLine(latin1.data(), latin1.size()); }
    // Writes what is buffered.
    void flush() { flushBuffer(); }
    // Throws the write failure when the file is no longer where it was
    // opened: removed (or its folder), renamed, or another file in its place.
    void checkStillThere() const;
    // Flushes and closes; the destructor closes without reporting.
    void close();

private:
    void flushBuffer();
    void writeAll(const char *data, qint64 size);
    [[noreturn]] void fail(int err) const;
    [[noreturn]] void fail(const QString &reason) const;
    QString path_; // the full path
    int fd_ = -1;
    QByteArray buffer_;
};
