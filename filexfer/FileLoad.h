// SPDX-License-Identifier: MIT
#pragma once
// Reads a file that is open and whose size is known into memory on a thread
// of its own, in pieces of at most kPiece bytes, so that a slow disk, a USB
// stick or a network mount never holds up the window. Its progress shows as
// any long operation's (BusyProgress, "Laden").
//
// The file belongs to the thread while it reads and comes back with its
// bytes when the whole size has been read: `loaded` is called on the
// window's thread with both. A failing read, or a file that holds fewer
// bytes than its size said, ends the load with its failure in the error box
// ("Datei %s kann nicht gelesen werden. %s"); the file is closed and
// `loaded` is not called.
//
// cancel() (a new load) and the load's end with its owner stop it: nothing
// more is reported, and the thread ends on its own after the piece it is
// reading, closing the file; no one waits for it.

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <thread>

class BusyProgress;
class ExclusiveFile;

class FileLoad : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPiece = qint64(256) << 10;
    using Loaded = std::function<void(std::unique_ptr<ExclusiveFile> file, QByteArray bytes)>;

    // Starts reading size bytes of file from its read position; the load
    // belongs to owner.
    FileLoad(std::unique_ptr<ExclusiveFile> file, qint64 size, Loaded loaded, QObject *owner);
    ~FileLoad() override;

    // Stops the load without a word; it deletes itself.
    void cancel();

private:
    struct Shared;
    void pieceRead(qint64 done);
    void ended();
    void letGo();

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<BusyProgress> progress_;
    Loaded loaded_;
    std::thread thread_;
    bool gone_ = false; // let go: nothing more is reported
};
