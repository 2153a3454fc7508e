// SPDX-License-Identifier: MIT
#include "filexfer/FileLoad.h"

#include <atomic>
#include <mutex>

#include "base/Errors.h"
#include "filexfer/ExclusiveFile.h"
#include "widgets/BusyProgress.h"

// What the load and its thread share. The thread tells the load through
// queued calls, and only while `load` is set: a load that has been let go
// hears nothing more.
struct FileLoad::Shared {
    std::mutex mutex;
    FileLoad *load = nullptr;
    std::atomic<bool> stop{false};
    qint64 size = 0;
    // The thread's until it has ended, then the load's.
    std::unique_ptr<ExclusiveFile> file;
    QByteArray bytes;
    bool failed = false;
    QString error, detail;

    void tell(const std::function<void(FileLoad &)> &what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (FileLoad *to = load)
            QMetaObject::invokeMethod(to, [to, what] { what(*to); }, Qt::QueuedConnection);
    }

    void run()
    {
        qint64 done = 0;
        try {
            while (done < size && !stop) {
                const qint64 wanted = qMin(kPiece, size - done);
                const qint64 got = file->read(bytes.data() + done, wanted);
                done += got;
                if (got < wanted)
                    file->raiseEndedEarly(); // the listing never shows less than the size field
                tell([done](FileLoad &load) { load.pieceRead(done); });
            }
        } catch (const KError &e) {
            fail(e.message(), e.detail());
        } catch (const std::bad_alloc &) {
            fail(outOfMemoryMessage(), {});
        } catch (const std::exception &e) {
            fail(QString::fromLocal8Bit(e.what()), {});
        }
        if (stop || failed) {
            file.reset(); // closing releases the lock
            bytes = QByteArray();
        }
        tell([](FileLoad &load) { load.ended(); });
    }

    void fail(const QString &message, const QString &text)
    {
        failed = true;
        error = message;
        detail = text;
    }
};

FileLoad::FileLoad(std::unique_ptr<ExclusiveFile> file, qint64 size, Loaded loaded, QObject *owner)
    : QObject(owner), shared_(std::make_shared<Shared>()), loaded_(std::move(loaded))
{
    setObjectName(QStringLiteral("FileLoad"));
    progress_ = std::make_unique<BusyProgress>(QStringLiteral("Laden"), size, QStringLiteral("Bytes"), -1,
                                               BusyProgress::Kind::Background);
    shared_->load = this;
    shared_->size = size;
    // Taken here, where a lack of memory fails the click at once, and from
    // the window's heap, which gives it back when the listing lets it go.
    shared_->bytes = QByteArray(size, Qt::Uninitialized);
    shared_->file = std::move(file);
    thread_ = std::thread([shared = shared_] { shared->run(); });
}

FileLoad::~FileLoad() { letGo(); }

void FileLoad::letGo()
{
    gone_ = true;
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->load = nullptr;
    }
    shared_->stop = true;
    if (thread_.joinable())
        thread_.detach(); // it ends after its piece, and its share of the state with it
    progress_.reset();
}

void FileLoad::cancel()
{
    letGo();
    deleteLater();
}

void FileLoad::pieceRead(qint64 done)
{
    if (progress_)
        progress_->report(done);
}

void FileLoad::ended()
{
    if (gone_)
        return; // told before it was let go
    // The thread's last act was telling this: what it held is the load's now.
    thread_.join();
    progress_.reset();
    std::unique_ptr<ExclusiveFile> file = std::move(shared_->file);
    QByteArray bytes = std::move(shared_->bytes);
    const bool failed = shared_->failed;
    const QString error = shared_->error, detail = shared_->detail;
    Loaded loaded = std::move(loaded_);
    deleteLater();
    if (failed)
        reportError(error, detail);
    else
        guarded([&] { loaded(std::move(file), std::move(bytes)); });
}
