// SPDX-License-Identifier: MIT
#include "widgets/SnapshotSave.h"

#include <QFileInfo>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "widgets/BusyProgress.h"
#include "base/Clock.h"
#include "base/Errors.h"
#include "base/Files.h"
#include "base/KError.h"
#include "base/SaveFile.h"
#include "widgets/SaveTargets.h"
#include "widgets/WidgetsContext.h"

namespace {
// Splits a save between the user-interface thread, which formats pieces, and a writer thread,
// which writes them and commits the file. slice() repeats producePiece() under a time limit, and a
// bounded queue behind one mutex joins the two sides. The end travels as flags: inputEnded leads
// to the commit, stop or a failed write to dropping the file. The writer then posts writerEnded(),
// which joins it and reports; if the save is destroyed first, finish() does the remaining work in
// a blocking loop instead.
constexpr int kSliceMs = 4;                    // formatting between two looks at the event loop
constexpr qint64 kPiece = 256 * 1024;          // what one piece holds
// 16 pieces of 256 KiB make 4 MiB. The limit is checked before a piece is produced, so the queue
// can pass it by about one piece.
constexpr qint64 kMaxQueued = 16 * kPiece;     // formatted, not yet written
constexpr int kWaitForWriterMs = 2;            // when the writer is that far behind
} // namespace

// The writing side, shared by the save and its thread.
struct SnapshotSave::Writer {
    std::mutex mutex;
    std::condition_variable wake;  // the thread: a piece, the end, or stop
    std::condition_variable space; // the save finishing at its owner's end: room for a piece
    std::deque<QByteArray> pieces;
    qint64 queued = 0;
    bool inputEnded = false; // every piece is queued: put the file in place after the last
    bool stop = false;       // drop the file: the target stays as it was
    bool failed = false;     // a write failed (error, detail)
    bool ended = false;
    QString error, detail;
    std::unique_ptr<TSaveFile> file;
    std::thread thread;
    // The writer of the save this one took over from: it has ended before
    // this one writes, so its file cannot come after this one's.
    std::shared_ptr<Writer> previous;

    void run(SnapshotSave *save)
    {
        if (previous) {
            std::unique_lock<std::mutex> lock(previous->mutex);
            previous->space.wait(lock, [this] { return previous->ended; });
            lock.unlock();
            previous.reset();
        }
        bool commit = false;
        for (;;) {
            QByteArray piece;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [this] { return !pieces.empty() || inputEnded || stop; });
                if (stop)
                    break;
                if (pieces.empty()) {
                    commit = true;
                    break;
                }
                piece = std::move(pieces.front());
                pieces.pop_front();
                queued -= piece.size();
            }
            space.notify_all();
            try {
                file->write(piece);
            } catch (const KError &e) {
                fail(e);
                break;
            }
        }
        if (commit) {
            try {
                file->commit();
            } catch (const KError &e) {
                fail(e);
            }
        }
        file.reset(); // without a commit the new file goes, the target stays
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
        }
        space.notify_all();
        QMetaObject::invokeMethod(save, [save] { save->writerEnded(); }, Qt::QueuedConnection);
    }

    void fail(const KError &e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        failed = true;
        error = e.message();
        detail = e.detail();
    }
};

SnapshotSave *SnapshotSave::start(const QString &path, std::unique_ptr<Source> source, QObject *owner)
{
    const bool existed = QFileInfo(path).isFile(); // a device is written in place: nothing of it stays
    auto file = std::make_unique<TSaveFile>(path); // throws when it cannot be created
    auto *save = new SnapshotSave(std::move(file), std::move(source), owner);
    save->existed_ = existed;
    return save;
}

SnapshotSave::SnapshotSave(std::unique_ptr<TSaveFile> file, std::unique_ptr<Source> source, QObject *owner)
    : QObject(owner), source_(std::move(source)), writer_(std::make_shared<Writer>()),
      frames_(Clock::current().frames()), targets_(WidgetsContext::current().saveTargets())
{
    setObjectName(QStringLiteral("SnapshotSave"));
    progress_ = std::make_unique<BusyProgress>(QStringLiteral("Speichern"), source_->total(), source_->unit(), -1,
                                               BusyProgress::Kind::Background);
    target_ = file->path();
    writer_->file = std::move(file);
    takeOver();
    writer_->thread = std::thread([writer = writer_, this] { writer->run(this); });
    slices_ = frames_.timer([this] { slice(); });
    slices_->start(0);
}

SnapshotSave::~SnapshotSave()
{
    if (!ended_)
        finish();
}

void SnapshotSave::takeOver()
{
    key_ = SaveTargets::keyOf(target_);
    if (SnapshotSave *older = targets_.writing(key_)) {
        writer_->previous = older->writer_;
        older->stopForNewer();
    }
    targets_.begin(key_, this);
}

void SnapshotSave::stopForNewer()
{
    superseded_ = true;
    slices_->stop();
    std::lock_guard<std::mutex> lock(writer_->mutex);
    writer_->stop = true;
    writer_->wake.notify_one();
}

bool SnapshotSave::producePiece()
{
    QByteArray piece;
    piece.reserve(kPiece + 1024);
    const qint64 before = source_->done();
    try {
        source_->produce(piece, kPiece);
        // Without this, a source that makes no progress would be asked for ever, as the callers go
        // on until done() reaches total().
        if (source_->done() == before && before < source_->total()) // the store lost what it held
            raise(FileMessages::readError());
    } catch (const KError &e) {
        readFailure_ = e.detail().isEmpty() ? e.message() : e.message() + QStringLiteral(": ") + e.detail();
        std::lock_guard<std::mutex> lock(writer_->mutex);
        writer_->stop = true;
        writer_->wake.notify_one();
        return false;
    }
    const bool more = source_->done() < source_->total();
    std::lock_guard<std::mutex> lock(writer_->mutex);
    if (!piece.isEmpty()) {
        writer_->queued += piece.size();
        writer_->pieces.push_back(std::move(piece));
    }
    if (!more)
        writer_->inputEnded = true;
    writer_->wake.notify_one();
    return more && !writer_->failed;
}

void SnapshotSave::slice()
{
    const qint64 startMs = frames_.nowMs();
    // The time is checked after a piece, so at least one is made: at 1.5 ms each, three are made,
    // ending at 4.5 ms.
    do {
        {
            std::lock_guard<std::mutex> lock(writer_->mutex);
            if (writer_->failed || writer_->ended) {
                slices_->stop(); // the writer's end comes as a call of its own
                return;
            }
            if (writer_->queued >= kMaxQueued) {
                slices_->start(kWaitForWriterMs);
                progress_->report(source_->done());
                return;
            }
        }
        // Back to an interval of 0, in case the last pass had set the longer wait for the writer.
        slices_->start(0);
        if (!producePiece()) {
            slices_->stop();
            break;
        }
    } while (frames_.nowMs() - startMs < kSliceMs);
    progress_->report(source_->done());
}

void SnapshotSave::writerEnded()
{
    if (ended_)
        return;
    ended_ = true;
    slices_->stop();
    writer_->thread.join();
    targets_.end(key_, this);
    progress_.reset();
    if (!readFailure_.isEmpty()) {
        const QString kept = existed_ ? QString::fromUtf8(" Die vorige Datei bleibt, wie sie war.") : QString();
        reportError(FileMessages::incomplete(target_, source_->done(), source_->total(), source_->unit()),
                    readFailure_ + QLatin1Char('.') + kept);
    } else if (writer_->failed) {
        reportError(writer_->error, writer_->detail);
    }
    deleteLater();
}

void SnapshotSave::finish()
{
    // The owner ends with the save running: the rest is written now.
    slices_->stop();
    bool more = readFailure_.isEmpty() && !superseded_;
    while (more) {
        {
            std::unique_lock<std::mutex> lock(writer_->mutex);
            writer_->space.wait(lock, [this] { return writer_->queued < kMaxQueued || writer_->ended; });
            if (writer_->ended || writer_->failed)
                break;
        }
        more = producePiece();
    }
    {
        std::lock_guard<std::mutex> lock(writer_->mutex);
        if (!readFailure_.isEmpty())
            writer_->stop = true;
        writer_->inputEnded = true;
    }
    writer_->wake.notify_one();
    writer_->thread.join();
    targets_.end(key_, this);
    ended_ = true;
    // No window is left to show a box in.
    QString failure;
    if (!readFailure_.isEmpty())
        failure = FileMessages::incomplete(target_, source_->done(), source_->total(), source_->unit()) +
                  QStringLiteral(" ") + readFailure_;
    else if (writer_->failed)
        failure = writer_->error + QStringLiteral(": ") + writer_->detail;
    if (!failure.isEmpty())
        std::fprintf(stderr, "kestrel-terminal: %s\n", failure.toLocal8Bit().constData());
}

namespace {
class TextSnapshot : public SnapshotSave::Source {
public:
    explicit TextSnapshot(QByteArray text) : text_(std::move(text)) {}
    QString unit() const override { return QStringLiteral("Bytes"); }
    qint64 total() const override { return text_.size(); }
    qint64 done() const override { return done_; }
    void produce(QByteArray &out, qint64 maxBytes) override
    {
        // A text of 600 KiB gives pieces of 256, 256 and 88 KiB; after that n is 0.
        const qint64 n = qMin(maxBytes, total() - done_);
        out.append(text_.constData() + done_, n);
        done_ += n;
    }

private:
    QByteArray text_;
    qint64 done_ = 0;
};
} // namespace

std::unique_ptr<SnapshotSave::Source> textSnapshot(QByteArray text) { return std::make_unique<TextSnapshot>(std::move(text)); }
