// SPDX-License-Identifier: MIT
// The chunk stores of received data under one memory budget: full chunks move
// to an unnamed temporary file, oldest first over all stores, and read back
// as they were; clearing frees memory and file.

#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <optional>
#include <random>

#ifdef __SANITIZE_ADDRESS__
#define KESTREL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREL_TEST_ASAN 1
#endif
#endif
#ifdef KESTREL_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

#include "TempDirEnv.h"
#include "FileSizeLimit.h"
#include "base/BaseContext.h"
#include "base/ErrorReporter.h"
#include "base/KError.h"
#include "store/ChunkStore.h"
#include "store/SpillPool.h"

namespace {

constexpr qint64 kMiB = ChunkStore::kChunkSize;

// The byte at offset of the store with the given seed: a pattern that differs
// between stores and shows a byte read from the wrong place.
char patternAt(qint64 offset, int seed) { return char((offset * 131 + offset / 4099 + seed * 17) & 0xFF); }

void appendPattern(ChunkStore &store, qint64 n, int seed)
{
    char buffer[4093]; // pieces that do not divide a chunk
    while (n > 0) {
        const qint64 m = qMin<qint64>(n, sizeof buffer);
        for (qint64 i = 0; i < m; ++i)
            buffer[i] = patternAt(store.size() + i, seed);
        store.append(buffer, m);
        n -= m;
    }
}

bool holdsPattern(const ChunkStore &store, int seed)
{
    for (qint64 begin = 0, length = 0; begin < store.size(); begin += length) {
        const char *p = store.piece(begin, &length);
        for (qint64 i = 0; i < length; ++i)
            if (p[i] != patternAt(begin + i, seed))
                return false;
    }
    return true;
}

// Reads the store in pieces of the given size, several per chunk.
bool readsBackInPieces(const ChunkStore &store, int seed, qint64 pieceSize)
{
    QByteArray buffer(int(pieceSize), Qt::Uninitialized);
    for (qint64 begin = 0; begin < store.size(); begin += pieceSize) {
        const qint64 n = qMin(pieceSize, store.size() - begin);
        store.read(begin, buffer.data(), n);
        for (qint64 i = 0; i < n; ++i)
            if (buffer[int(i)] != patternAt(begin + i, seed))
                return false;
    }
    return true;
}

// n bytes of the boards' answers ("ADC_RD_A03:1234\r"), as they compress.
QByteArray boardAnswers(qint64 n)
{
    std::mt19937 random(5);
    QByteArray all;
    all.reserve(int(n) + 32);
    while (all.size() < n) {
        char line[32];
        const int m = std::snprintf(line, sizeof line, "ADC_RD_A%02u:%04u\r", unsigned(random() % 8), unsigned(random() % 4096));
        all.append(line, m);
    }
    all.truncate(int(n));
    return all;
}

// The descriptors of this process that point into dir: their /proc paths, or
// what they point to.
QStringList openFilesIn(const QString &dir, bool procPaths = false)
{
    QStringList found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        if (target.startsWith(dir + QLatin1Char('/')))
            found << (procPaths ? fds.filePath(fd) : target);
    }
    return found;
}

// Bytes this thread has read from files so far.
qint64 bytesReadFromFiles()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// Bytes this thread has handed to write() so far.
qint64 bytesWrittenToFiles()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// Bytes the process has taken from the allocator and not given back.
qint64 allocatedBytes()
{
#ifdef KESTREL_TEST_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
#endif
}

// Chunk `index` of the store reads back as the same chunk of `all`.
bool holdsPatternAt(const ChunkStore &store, const QByteArray &all, int index)
{
    QByteArray back(int(kMiB), Qt::Uninitialized);
    store.read(index * kMiB, back.data(), kMiB);
    return back == all.mid(int(index * kMiB), int(kMiB));
}

// The boxes the error reporter shows.
struct RecordingBox : FailureBox {
    QStringList shown;
    void show(const QString &message, const QString &detail) override { shown << message + QLatin1Char('|') + detail; }
};

} // namespace

class ChunkStoreTest : public QObject {
    Q_OBJECT
private slots:
    // Two stores growing in turns past the limit: memory stays within it, the
    // oldest chunks of both moved out, and every byte reads back.
    void oldestChunksMoveOutOverAllStores()
    {
        SpillPool pool(4 * kMiB);
        ChunkStore a(pool), b(pool);
        qint64 most = 0;
        for (int round = 0; round < 12; ++round) {
            appendPattern(a, kMiB / 2 + 3, 1);
            appendPattern(b, kMiB / 2 - 3, 2);
            most = qMax(most, pool.bytesInMemory());
        }
        QVERIFY2(most <= pool.limit(), qPrintable(QString::number(most)));
        QVERIFY(a.spilledChunkCount() >= 3 && b.spilledChunkCount() >= 3);
        QCOMPARE(a.spilledChunkCount() + b.spilledChunkCount(), a.chunkCount() + b.chunkCount() - 4);
        QCOMPARE(pool.bytesSpilled(), qint64(a.spilledChunkCount() + b.spilledChunkCount()) * kMiB);
        QVERIFY(holdsPattern(a, 1));
        QVERIFY(holdsPattern(b, 2));
        // Pieces across chunk boundaries, from the file and from memory.
        for (qint64 offset : {kMiB - 5, 2 * kMiB - 1, a.size() - 10}) {
            char got[10];
            a.read(offset, got, 10);
            for (int i = 0; i < 10; ++i)
                QCOMPARE(got[i], patternAt(offset + i, 1));
            QCOMPARE(char(a.at(offset)), patternAt(offset, 1));
        }
    }

    // The chunks that move out are the oldest full ones, over both stores in
    // the order they filled: each store's first chunks; its file is as long
    // as the chunks it holds take there.
    void theOldestChunksAreTheOnesInTheFile()
    {
        QTemporaryDir dir;
        const TempDirEnv env(dir.path());
        SpillPool pool(4 * kMiB);
        ChunkStore a(pool), b(pool);
        for (int round = 0; round < 12; ++round) {
            appendPattern(a, kMiB / 2 + 3, 1);
            appendPattern(b, kMiB / 2 - 3, 2);
        }
        QVERIFY(a.spilledChunkCount() >= 3);
        QVERIFY2(qAbs(a.spilledChunkCount() - b.spilledChunkCount()) <= 1,
                 qPrintable(QStringLiteral("%1 and %2 chunks moved").arg(a.spilledChunkCount()).arg(b.spilledChunkCount())));
        QList<qint64> fileSizes;
        for (const QString &file : openFilesIn(dir.path(), true))
            fileSizes << QFileInfo(file).size();
        std::sort(fileSizes.begin(), fileSizes.end());
        for (const ChunkStore *store : {&a, &b})
            for (int i = 0; i < store->chunkCount(); ++i)
                QCOMPARE(store->inFile(i), i < store->spilledChunkCount());
        QList<qint64> held{a.fileBytes(), b.fileBytes()};
        std::sort(held.begin(), held.end());
        QCOMPARE(fileSizes, held);
    }

    // Reading back keeps a few chunks, not the whole store; they count in the
    // budget (what the pool says is in memory is what the store holds), and
    // reading in order loads each chunk's frames from the file once, however
    // many reads it takes.
    void readingBackUsesAFewChunks()
    {
        SpillPool pool(2 * kMiB);
        const qint64 allocatedBefore = allocatedBytes();
        ChunkStore store(pool);
        appendPattern(store, 40 * kMiB, 3);
        const qint64 readBefore = bytesReadFromFiles();
        QVERIFY2(readBefore >= 0, "/proc/thread-self/io cannot be read: the file reads cannot be counted");
        QVERIFY(readsBackInPieces(store, 3, 64 * 1024));
        const qint64 read = bytesReadFromFiles() - readBefore;
        const qint64 inFile = store.fileBytes();
        QVERIFY2(read >= inFile && read < inFile + inFile / store.spilledChunkCount(),
                 qPrintable(QStringLiteral("%1 bytes read for %2 in the file").arg(read).arg(inFile)));
        QVERIFY(holdsPattern(store, 3));
        QVERIFY2(pool.bytesInMemory() <= 2 * kMiB + 4 * kMiB, qPrintable(QString::number(pool.bytesInMemory())));
        const qint64 held = allocatedBytes() - allocatedBefore;
        QVERIFY2(qAbs(held - pool.bytesInMemory()) < kMiB / 4,
                 qPrintable(QStringLiteral("%1 bytes held, %2 counted").arg(held).arg(pool.bytesInMemory())));
    }

    // What moves out is compressed: the boards' answers take about a quarter
    // of their size in the file; bytes that do not compress are kept as
    // they are. Either way every byte reads back.
    void movedOutChunksAreCompressed_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<double>("atMost"); // of the bytes moved out
        QTest::newRow("board answers") << true << 0.35;
        QTest::newRow("random bytes") << false << 1.0;
    }
    void movedOutChunksAreCompressed()
    {
        QFETCH(bool, text);
        QFETCH(double, atMost);
        SpillPool pool(2 * kMiB);
        ChunkStore store(pool);
        std::mt19937 random(1);
        QByteArray all;
        while (all.size() < 12 * kMiB) {
            char line[32];
            const int n = text ? std::snprintf(line, sizeof line, "ADC_RD_A%02u:%04u\r", unsigned(random() % 8),
                                               unsigned(random() % 4096))
                               : 16;
            if (!text)
                for (int i = 0; i < n; ++i)
                    line[i] = char(random());
            all.append(line, n);
        }
        for (qsizetype at = 0; at < all.size(); at += 4096) // as received
            store.append(all.constData() + at, qMin<qsizetype>(4096, all.size() - at));
        QVERIFY(store.spilledChunkCount() >= 9);
        const qint64 movedOut = store.spilledChunkCount() * kMiB;
        QCOMPARE(pool.bytesSpilled(), movedOut);
        QCOMPARE(pool.bytesInFiles(), store.fileBytes());
        QVERIFY2(store.fileBytes() <= atMost * double(movedOut) + 1024,
                 qPrintable(QStringLiteral("%1 bytes in the file for %2").arg(store.fileBytes()).arg(movedOut)));
        QByteArray back(all.size(), Qt::Uninitialized);
        store.read(0, back.data(), back.size());
        QVERIFY(back == all);
        store.clear();
        QCOMPARE(pool.bytesInFiles(), 0);
    }

    // A row in a moved-out chunk needs only the frame it lies in from the
    // file, not the whole chunk; the rows around it need nothing more.
    void aRowReadsOnlyItsFrame()
    {
        SpillPool pool(kMiB);
        ChunkStore store(pool);
        std::mt19937 random(2);
        QByteArray noise(int(4 * kMiB), Qt::Uninitialized);
        for (char &c : noise)
            c = char(random());
        for (qsizetype at = 0; at < noise.size(); at += 4096) // kept as it is in the file
            store.append(noise.constData() + at, 4096);
        QVERIFY(store.inFile(1));
        const qint64 before = bytesReadFromFiles();
        QVERIFY(before >= 0);
        char row[40];
        for (int i = 0; i < 100; ++i) { // rows in sight: in one frame
            store.read(kMiB + 300000 + 40 * i, row, sizeof row);
            QCOMPARE(QByteArray(row, sizeof row), noise.mid(int(kMiB) + 300000 + 40 * i, sizeof row));
        }
        const qint64 read = bytesReadFromFiles() - before;
        QVERIFY2(read <= SpilledChunk::kFrameSize + 1024, qPrintable(QString::number(read))); // (and the count's own read)
    }

    // Under a budget of many chunks, the chunks that move out are compressed
    // and written beside the thread that appends (it writes none of the
    // file's bytes), beginning a few chunks below the limit so that the
    // appender need not wait; memory never goes over the limit, the oldest
    // chunks are the ones that move, and every byte reads back.
    void chunksMoveOutBesideTheAppender()
    {
        SpillPool pool(32 * kMiB);
        ChunkStore a(pool), b(pool);
        const qint64 writtenBefore = bytesWrittenToFiles();
        QVERIFY2(writtenBefore >= 0, "/proc/thread-self/io cannot be read: the file writes cannot be counted");
        qint64 most = 0;
        for (int round = 0; round < 40; ++round) {
            appendPattern(a, kMiB + 5, 1);
            appendPattern(b, kMiB / 2 - 5, 2);
            most = qMax(most, pool.bytesInMemory());
        }
        const qint64 written = bytesWrittenToFiles() - writtenBefore;
        pool.finishMovingOut();
        QCOMPARE(pool.bytesOnTheirWay(), 0);
        QVERIFY2(most <= pool.limit(), qPrintable(QString::number(most)));
        QVERIFY(a.spilledChunkCount() > 10 && b.spilledChunkCount() > 3);
        QVERIFY2(written < a.fileBytes() / 10,
                 qPrintable(QStringLiteral("%1 bytes written here, %2 in the file").arg(written).arg(a.fileBytes())));
        // Moving out began below the limit: what is left in memory leaves
        // room for the chunks that may be on their way.
        QVERIFY2(pool.bytesInMemory() <= pool.limit() - SpillPool::kChunksAhead * kMiB,
                 qPrintable(QString::number(pool.bytesInMemory())));
        for (const ChunkStore *store : {&a, &b})
            for (int i = 0; i < store->chunkCount(); ++i)
                QCOMPARE(store->inFile(i), i < store->spilledChunkCount());
        QCOMPARE(pool.bytesSpilled(), qint64(a.spilledChunkCount() + b.spilledChunkCount()) * kMiB);
        QCOMPARE(pool.bytesInFiles(), a.fileBytes() + b.fileBytes());
        QCOMPARE(pool.bytesInMemory(), qint64(a.chunkCount() + b.chunkCount() - a.spilledChunkCount() -
                                              b.spilledChunkCount()) * kMiB);
        QVERIFY(holdsPattern(a, 1));
        QVERIFY(holdsPattern(b, 2));
    }

    // A store cleared, or its chunks dropped, while chunks are on their way
    // (a store that grows by many chunks at once leaves the worker behind):
    // the store lets go of exactly what it held, in memory and in the file,
    // and another store's chunks go on and read back as they were.
    void clearedWhileChunksAreOnTheirWay_data()
    {
        QTest::addColumn<bool>("dropOnly");
        QTest::newRow("cleared") << false;
        QTest::newRow("chunks dropped") << true;
    }
    void clearedWhileChunksAreOnTheirWay()
    {
        QFETCH(bool, dropOnly);
        QTemporaryDir dir;
        const TempDirEnv env(dir.path());
        const QByteArray answers = boardAnswers(kMiB);
        SpillPool pool(32 * kMiB);
        ChunkStore kept(pool);
        int roundsWithChunksOnTheirWay = 0;
        for (int round = 0; round < 5; ++round) {
            appendPattern(kept, 3 * kMiB, 3);
            auto gone = std::make_unique<ChunkStore>(pool); // beyond the budget on its own
            for (int i = 0; i < 40; ++i)
                gone->append(answers.constData(), answers.size());
            if (pool.bytesOnTheirWay() > 0)
                ++roundsWithChunksOnTheirWay;
            if (dropOnly) {
                for (int i = 0; i + 1 < gone->chunkCount(); ++i)
                    gone->drop(i);
                QCOMPARE(gone->spilledChunkCount(), 0);
                QCOMPARE(gone->fileBytes(), 0);
            } else {
                gone->clear();
                QCOMPARE(gone->size(), 0);
            }
            pool.finishMovingOut();
            QCOMPARE(pool.bytesOnTheirWay(), 0);
            QCOMPARE(pool.bytesSpilled(), qint64(kept.spilledChunkCount()) * kMiB);
            QCOMPARE(pool.bytesInFiles(), kept.fileBytes());
            const qint64 goneHolds = dropOnly ? kMiB : 0; // (the chunk being written is never dropped)
            QCOMPARE(pool.bytesInMemory(), qint64(kept.chunkCount() - kept.spilledChunkCount()) * kMiB + goneHolds);
        }
        QVERIFY(roundsWithChunksOnTheirWay > 0); // what this is about happened
        QVERIFY(kept.spilledChunkCount() > 5);
        QVERIFY(holdsPattern(kept, 3));
        QTRY_COMPARE(openFilesIn(dir.path()).size(), 1); // the cleared stores' files are closed
    }

    // A chunk dropped from the file gives its disk space back: with all
    // moved-out chunks but one dropped, the file holds data only where that
    // one lies, and takes about as much disk as it.
    void droppedChunksGiveTheirDiskSpaceBack()
    {
        QTemporaryDir dir;
        {
            QFile probe(dir.filePath(QStringLiteral("probe")));
            QVERIFY(probe.open(QIODevice::WriteOnly) && probe.write(QByteArray(8192, 'x')) == 8192 && probe.flush());
            if (::fallocate(probe.handle(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, 4096) != 0)
                QSKIP(qPrintable(QStringLiteral("the file system of %1 cannot give back parts of a file: %2")
                                     .arg(dir.path(), QString::fromLocal8Bit(std::strerror(errno)))));
            probe.remove();
        }
        const TempDirEnv env(dir.path());
        SpillPool pool(kMiB);
        ChunkStore store(pool);
        std::mt19937 random(4);
        QByteArray noise(int(6 * kMiB), Qt::Uninitialized); // kept as it is in the file
        for (char &c : noise)
            c = char(random());
        for (qsizetype at = 0; at < noise.size(); at += 4096)
            store.append(noise.constData() + at, 4096);
        pool.finishMovingOut();
        constexpr int kept = 2;
        QVERIFY(store.spilledChunkCount() > kept + 1 && store.inFile(kept));
        for (int i = 0; i + 1 < store.chunkCount(); ++i)
            if (i != kept && store.inFile(i))
                store.drop(i);
        QCOMPARE(store.spilledChunkCount(), 1);
        const QStringList files = openFilesIn(dir.path(), true);
        QCOMPARE(files.size(), 1);
        const int fd = ::open(files[0].toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const off_t dataStart = ::lseek(fd, 0, SEEK_DATA);
        const off_t dataEnd = ::lseek(fd, dataStart, SEEK_HOLE);
        struct stat st {};
        ::fstat(fd, &st);
        ::close(fd);
        const qint64 onDisk = qint64(st.st_blocks) * 512;
        qInfo("file of %lld bytes: data at %lld..%lld, %lld bytes on the disk, %lld held", qint64(st.st_size),
              qint64(dataStart), qint64(dataEnd), onDisk, store.fileBytes());
        QVERIFY(dataStart >= 0 && dataEnd > dataStart);
        QVERIFY2(dataEnd - dataStart <= store.fileBytes() + 8192, "the dropped chunks still hold data");
        QVERIFY2(onDisk < store.fileBytes() + kMiB / 4, "the dropped chunks still take the disk");
        QVERIFY(holdsPatternAt(store, noise, kept));
    }

    void lowerLimitTakesEffectAtOnce()
    {
        SpillPool pool;
        ChunkStore store(pool);
        appendPattern(store, 10 * kMiB + 1, 4);
        QCOMPARE(store.spilledChunkCount(), 0);
        pool.setLimit(3 * kMiB);
        QVERIFY(pool.bytesInMemory() <= 3 * kMiB);
        QVERIFY(holdsPattern(store, 4));
    }

    // The file has no name from the start (nothing is left behind after a
    // crash) and is closed when the store is cleared.
    void theFileIsNamelessAndGoesWithClear()
    {
        QTemporaryDir dir;
        const TempDirEnv env(dir.path());
        SpillPool pool(kMiB);
        ChunkStore store(pool);
        appendPattern(store, 5 * kMiB, 5);
        QVERIFY(store.spilledChunkCount() > 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
        const QStringList open = openFilesIn(dir.path());
        QCOMPARE(open.size(), 1);
        QVERIFY2(open[0].endsWith(QStringLiteral(" (deleted)")), qPrintable(open[0]));

        store.clear();
        QTRY_COMPARE(openFilesIn(dir.path()), QStringList()); // closed beside the caller, soon
        QCOMPARE(pool.bytesInMemory(), 0);
        QCOMPARE(pool.bytesSpilled(), 0);
        appendPattern(store, 3 * kMiB, 6); // and it starts afresh
        QVERIFY(holdsPattern(store, 6));
    }

    // Where no file can be made, the chunks stay in memory: nothing is lost.
    void withoutATempDirEverythingStays()
    {
        QTemporaryDir dir;
        const TempDirEnv env(dir.filePath(QStringLiteral("missing")));
        SpillPool pool(kMiB);
        ChunkStore store(pool);
        appendPattern(store, 6 * kMiB, 7);
        QCOMPARE(store.spilledChunkCount(), 0);
        QCOMPARE(pool.bytesSpilled(), 0);
        QCOMPARE(pool.bytesInMemory(), 6 * kMiB);
        QVERIFY(holdsPattern(store, 7));
    }

    // A spill folder that cannot take the chunks (missing, or its file
    // cannot grow as on a full disk): one box with the folder and the reason,
    // the chunks stay in memory and read back; when the folder takes data
    // again they move out (the held ones too) and memory is back under the
    // limit. CLR frees held chunks.
    void aSpillFolderThatFailsIsToldAndRecovers_data()
    {
        QTest::addColumn<bool>("full"); // else missing
        QTest::addColumn<bool>("folderComesBack");
        QTest::newRow("missing, then there") << false << true;
        QTest::newRow("missing, cleared while held") << false << false;
        QTest::newRow("full, then room") << true << true;
        QTest::newRow("full, cleared while held") << true << false;
    }
    void aSpillFolderThatFailsIsToldAndRecovers()
    {
        QFETCH(bool, full);
        QFETCH(bool, folderComesBack);
        QTemporaryDir dir;
        const QString missing = full ? dir.path() : dir.filePath(QStringLiteral("spill"));
        const TempDirEnv env(missing);
        std::optional<FileSizeLimit> noRoom;
        if (full)
            noRoom.emplace(4096);
        BaseContext base;
        RecordingBox box;
        base.errors().setBox(&box);
        SpillPool pool(2 * kMiB);
        pool.setReporter(&base.errors());
        ChunkStore store(pool);
        appendPattern(store, 8 * kMiB, 8);
        pool.finishMovingOut();
        QCOMPARE(pool.bytesSpilled(), 0);
        QVERIFY(pool.bytesHeld() >= 5 * kMiB);
        appendPattern(store, 4 * kMiB, 8);
        pool.finishMovingOut();
        QTRY_COMPARE(box.shown.size(), 1);
        QTest::qWait(20);
        QCOMPARE(box.shown,
                 QStringList{QString::fromUtf8("Empfangene Daten können nicht ausgelagert werden, sie bleiben im Speicher.|") +
                             missing + QStringLiteral(": ") + systemReason(full ? EFBIG : ENOENT)});
        QVERIFY(holdsPattern(store, 8));
        if (!folderComesBack) {
            store.clear();
            QCOMPARE(pool.bytesHeld(), 0);
            QCOMPARE(pool.bytesInMemory(), 0);
            appendPattern(store, 3 * kMiB, 9);
            QVERIFY(holdsPattern(store, 9));
            return;
        }
        noRoom.reset();
        QVERIFY(QDir().mkpath(missing));
        appendPattern(store, (SpillPool::kRetryAfterChunks + 1) * kMiB, 8); // the chunks that fill meanwhile try again
        pool.finishMovingOut();
        appendPattern(store, 1 * kMiB, 8);
        pool.finishMovingOut();
        QCOMPARE(pool.bytesHeld(), 0);
        QVERIFY2(pool.bytesInMemory() <= pool.limit(), qPrintable(QString::number(pool.bytesInMemory())));
        QVERIFY(store.spilledChunkCount() >= 10 + SpillPool::kRetryAfterChunks);
        QVERIFY(holdsPattern(store, 8));
        QCOMPARE(box.shown.size(), 1);
    }

    // A store that goes away takes its memory and chunks out of the pool.
    void aDestroyedStoreLeavesThePool()
    {
        SpillPool pool(2 * kMiB);
        ChunkStore kept(pool);
        {
            ChunkStore gone(pool);
            appendPattern(gone, 4 * kMiB, 8);
        }
        QCOMPARE(pool.bytesInMemory(), 0);
        QCOMPARE(pool.bytesSpilled(), 0);
        appendPattern(kept, 5 * kMiB, 9); // the pool no longer knows the other store's chunks
        QVERIFY(holdsPattern(kept, 9));
    }
};

QTEST_GUILESS_MAIN(ChunkStoreTest) // the error box is shown from the event loop
#include "test_chunk_store.moc"
