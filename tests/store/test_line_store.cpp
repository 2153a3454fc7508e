// SPDX-License-Identifier: MIT
// The compact line store behind every log: what goes in comes out, whatever
// the line lengths, chunk boundaries and group boundaries, in memory or moved
// out to the spill file.

#include <QtTest>

#include <new>
#include <numeric>
#include <random>

#include "FailingArrays.h"
#include "FailingReads.h"
#include "base/KError.h"
#include "GroundContext.h"
#include "store/LineStore.h"
#include "widgets/TLogView.h"

class LineStoreTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<bool>("movedOut"); // under a memory limit of one chunk
        for (bool movedOut : {false, true}) {
            const char *where = movedOut ? ", moved out" : "";
            QTest::addRow("empty lines%s", where) << QList<int>{0, 0, 0} << movedOut;
            QTest::addRow("short%s", where) << QList<int>{1, 15, 13} << movedOut;
            QTest::addRow("length byte limits%s", where) << QList<int>{252, 253, 254, 255, 256, 0, 5} << movedOut;
            QTest::addRow("long lines in groups%s", where) << QList<int>{3, 70000, 1, 300, 2, 4096, 7} << movedOut;
            QTest::addRow("across a chunk%s", where) << QList<int>{1048570, 20, 1048576, 3} << movedOut;
        }
    }
    void roundTrip()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(bool, movedOut);
        SpillPool pool(movedOut ? ChunkStore::kChunkSize : SpillPool::kDefaultLimit);
        LineStore store(pool);
        QList<QByteArray> lines;
        int n = 0;
        const int total = std::accumulate(lengths.begin(), lengths.end(), 0);
        // Several groups of lines, or several chunks; moved out, over two
        // chunks in any case (a line takes at least its length, an empty one
        // a byte).
        const int reps = total > 100000 ? 3 : movedOut ? 1 + 2 * 1048576 / qMax(total, int(lengths.size())) : 40;
        for (int rep = 0; rep < reps; ++rep)
            for (int len : lengths) {
                QByteArray line(len, Qt::Uninitialized);
                for (int i = 0; i < len; ++i)
                    line[i] = char(0x20 + (i * 7 + n) % 95);
                ++n;
                lines.append(line);
                store.append(line);
            }
        QCOMPARE(store.count(), lines.size());
        QCOMPARE(store.chunks().spilledChunkCount() > 0, movedOut);
        for (int i = 0; i < lines.size(); ++i)
            if (store.bytes(i) != lines[i])
                QFAIL(qPrintable(QStringLiteral("line %1 differs").arg(i)));
        QCOMPARE(store.maxLength(), *std::max_element(lengths.begin(), lengths.end()));
        // In order from any line on, as saving and searching read them.
        for (int first : {0, int(lines.size()) / 2, int(lines.size()) - 1, int(lines.size())}) {
            LineStore::Reader reader(store, first);
            QByteArrayView line;
            for (int i = first; i < lines.size(); ++i)
                if (reader.index() != i || !reader.next(&line) || line != lines[i])
                    QFAIL(qPrintable(QStringLiteral("line %1 read in order differs").arg(i)));
            QVERIFY(!reader.next(&line));
        }
    }

    void latin1Bytes()
    {
        SpillPool pool;
        LineStore store(pool);
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        store.append(all);
        QCOMPARE(store.bytes(0), all);
        QCOMPARE(store.text(0).toLatin1(), all);
    }

    // A line of printable characters is kept without a length; every other
    // line, next to such lines and across chunks, comes back as it went in.
    void anyLineNextToPrintableOnes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("movedOut");
        const QList<QPair<const char *, QByteArray>> lines{
            {"one character", "A"},      {"blank", " "},           {"tilde last", "abc~"},
            {"empty", QByteArray()},     {"a tab", "a\tb"},        {"DEL last", "ab\x7f"},
            {"umlaut", "b\xe4"},         {"0x80 first", "\x80" "bc"}, {"NUL", QByteArray("\0", 1)},
            {"0x01", "\x01"}};
        for (const auto &[name, line] : lines)
            QTest::addRow("%s", name) << line << false;
        for (const char *name : {"one character", "empty", "a tab", "0x80 first"})
            for (const auto &[other, line] : lines)
                if (qstrcmp(name, other) == 0)
                    QTest::addRow("%s, moved out", name) << line << true;
    }
    void anyLineNextToPrintableOnes()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, movedOut);
        SpillPool pool(movedOut ? ChunkStore::kChunkSize : SpillPool::kDefaultLimit);
        LineStore store(pool);
        const auto lineAt = [&line](qint64 i) { return i % 3 == 1 ? line : QByteArray::number(i * 7919); };
        // Over a chunk's end; moved out, over two chunks.
        const qint64 bytes = movedOut ? 2 * ChunkStore::kChunkSize + 200000 : ChunkStore::kChunkSize + 200000;
        qint64 n = 0;
        for (; store.storedBytes() < bytes; ++n)
            store.append(lineAt(n));
        QCOMPARE(store.chunks().spilledChunkCount() > 0, movedOut);
        LineStore::Reader reader(store);
        QByteArrayView read;
        for (qint64 i = 0; i < n; ++i)
            if (!reader.next(&read) || read != lineAt(i))
                QFAIL(qPrintable(QStringLiteral("line %1 differs").arg(i)));
        std::mt19937 random(4);
        for (int k = 0; k < 2000; ++k) {
            const qint64 i = qint64(random() % quint64(n));
            if (store.bytes(i) != lineAt(i))
                QFAIL(qPrintable(QStringLiteral("line %1 read at random differs").arg(i)));
        }
    }

    // Freeing what no log shows any more: the chunks outside the ranges go,
    // in memory and in the file, and the lines in the ranges still read back.
    void keepOnlyFreesTheChunksOutsideTheRanges_data()
    {
        QTest::addColumn<bool>("movedOut");
        QTest::newRow("in memory") << false;
        QTest::newRow("moved out") << true;
    }
    void keepOnlyFreesTheChunksOutsideTheRanges()
    {
        QFETCH(bool, movedOut);
        SpillPool pool(movedOut ? 2 * ChunkStore::kChunkSize : SpillPool::kDefaultLimit);
        LineStore store(pool);
        const QByteArray text("ADC_RD_A07:4095"); // 15 bytes stored
        const int perChunk = int(ChunkStore::kChunkSize / 15);
        const int lines = 10 * perChunk;
        for (int i = 0; i < lines; ++i)
            store.append(text);
        // Lines at the start of the fourth chunk (their group starts in the
        // third), and the last lines; read once, so that the chunks read back
        // are in the cache before and after.
        const LineStore::Range middle{3 * perChunk + 2, 3 * perChunk + 200};
        const LineStore::Range last{lines - 50, lines - 1};
        QCOMPARE(store.bytes(middle.first), text);
        const qint64 before = pool.bytesInMemory() + pool.bytesSpilled();
        store.keepOnly({middle, last});
        const qint64 after = pool.bytesInMemory() + pool.bytesSpilled();
        QVERIFY2(after <= before - 7 * ChunkStore::kChunkSize, qPrintable(QString::number(before - after)));
        for (const LineStore::Range &r : {middle, last})
            for (int i = r.first; i <= r.last; ++i)
                QCOMPARE(store.bytes(i), text);
        store.append(QByteArray("new"));
        QCOMPARE(store.bytes(lines), QByteArray("new"));
        store.clear();
        QCOMPARE(pool.bytesSpilled(), 0);
    }

    void timeStamps()
    {
        SpillPool pool;
        LineStore store(pool);
        store.append(QByteArray("before"));
        store.appendTimeStamp(14 * 3600000 + 3 * 60000 + 27 * 1000 + 5);
        store.append(QByteArray("after"));
        store.appendTimeStamp(0);
        store.appendTimeStamp(86399999);
        QCOMPARE(store.texts(), (QStringList{"before", "14:03:27.005", "after", "00:00:00.000", "23:59:59.999"}));
        QCOMPARE(store.maxLength(), 12);
    }

    // Time stamps and lines of a log that has moved out for the most part,
    // read at random, in the first chunk and across chunk boundaries.
    void timeStampsMovedOut()
    {
        SpillPool pool(ChunkStore::kChunkSize);
        LineStore store(pool);
        const int pairs = 400000; // 6 MB of records
        for (int i = 0; i < pairs; ++i) {
            store.appendTimeStamp(i * 7);
            store.append(QByteArray::number(i).rightJustified(9, '0'));
        }
        QVERIFY(store.chunks().spilledChunkCount() >= 4);
        for (int i : {0, 1, 69904, 69905, 139810, 139811, pairs / 2, pairs - 1}) {
            QCOMPARE(store.bytes(2 * i), LineStore::formatTimeStamp(i * 7));
            QCOMPARE(store.text(2 * i + 1), QString::number(i).rightJustified(9, u'0'));
        }
    }

    // So many short lines that the index of where their groups start moves
    // out too: any line is still found.
    void manyLinesWithTheirIndexMovedOut()
    {
        SpillPool pool(ChunkStore::kChunkSize);
        LineStore store(pool);
        const int lines = 9000000; // 140625 groups: more than a chunk of index
        for (int i = 0; i < lines; ++i) {
            const char text[2] = {char('a' + i % 26), char('a' + i % 26)};
            store.append(text, i % 3);
        }
        QVERIFY(pool.bytesSpilled() >= 9 * ChunkStore::kChunkSize);
        QVERIFY(pool.bytesInMemory() <= 4 * ChunkStore::kChunkSize);
        for (int i : {0, 1, 2, 31, 32, 63, 64, 4194303, 4194304, 4194305, lines - 1})
            QCOMPARE(store.bytes(i), QByteArray(i % 3, char('a' + i % 26)));
    }

    // When the next chunk of lines or of the index cannot be had, the line
    // is not in the store and the store is as it was; appending goes on once
    // memory is there again.
    void failedGrowthChangesNothing_data()
    {
        QTest::addColumn<int>("firstLength");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("lines");
        QTest::newRow("lines fill their chunk") << 16 << 16 << 65536;                  // 16-byte records
        QTest::newRow("index fills its chunk") << 5 << 0 << 131072 * LineStore::kGroup; // 8-byte group starts
    }
    void failedGrowthChangesNothing()
    {
        QFETCH(int, firstLength);
        QFETCH(int, length);
        QFETCH(int, lines);
        SpillPool pool;
        LineStore store(pool);
        store.append(QByteArray(firstLength, 'f'));
        const QByteArray line(length, 'x');
        for (int i = 1; i < lines; ++i)
            store.append(line);
        const qint64 stored = store.storedBytes();

        bool failed = false;
        failArraysFrom(size_t(ChunkStore::kChunkSize));
        try {
            store.append(QByteArray("new"));
        } catch (const std::bad_alloc &) {
            failed = true;
        }
        failArraysFrom(0);
        QVERIFY(failed);
        QCOMPARE(store.count(), lines);
        QCOMPARE(store.storedBytes(), stored);
        QCOMPARE(store.bytes(lines - 1), line);

        store.append(QByteArray("new"));
        QCOMPARE(store.count(), lines + 1);
        QCOMPARE(store.bytes(lines), QByteArray("new"));
        QCOMPARE(store.bytes(lines - 1), line);
        QCOMPARE(store.bytes(0), QByteArray(firstLength, 'f'));
    }

    // A chunk in the file that cannot be read back once (a passing disk
    // error): the read fails, and the next read gives the same line, whole,
    // and every later line as itself.
    void aFailedReadShiftsNoLine_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<qint64>("headAt"); // where the line's length byte lies
        const qint64 end = ChunkStore::kChunkSize - 1;
        QTest::newRow("time stamp, its time in the next chunk") << QByteArray("stamp") << end;
        QTest::newRow("long line, its length in the next chunk") << QByteArray("long") << end;
        QTest::newRow("short line, its text in the next chunk") << QByteArray("short") << end;
        QTest::newRow("a line in the next chunk") << QByteArray("short") << end + 1;
    }
    void aFailedReadShiftsNoLine()
    {
        QFETCH(QByteArray, kind);
        QFETCH(qint64, headAt);
        SpillPool pool(ChunkStore::kChunkSize); // full chunks move out
        LineStore store(pool);
        QByteArrayList lines;
        auto add = [&](const QByteArray &line) { store.append(line), lines << line; };
        for (int i = 0; store.storedBytes() < headAt; ++i) // filler up to the line
            add(QByteArray(int(qMin<qint64>(200, headAt - store.storedBytes() - 1)), char('a' + i % 26)));
        QCOMPARE(store.storedBytes(), headAt);
        const int target = store.count();
        if (kind == "stamp") {
            store.appendTimeStamp(((13 * 60 + 4) * 60 + 5) * 1000 + 6);
            lines << "13:04:05.006";
        } else {
            add(QByteArray(kind == "long" ? 300 : 10, 'T'));
        }
        add("after");
        while (store.storedBytes() < 3 * ChunkStore::kChunkSize)
            add(QByteArray(100, 'z'));
        QVERIFY(store.chunks().spilledChunkCount() >= 2);

        QVERIFY(store.chunks().inFile(1));
        failUnnamedReads(store.chunks().fileOffsetOf(1), 1); // the chunk after the line's start, once
        LineStore::Reader reader(store, target);
        QByteArrayView line;
        bool failed = false;
        try {
            reader.next(&line);
        } catch (const KError &e) {
            failed = e.message() == QStringLiteral("Stream-Lesefehler") && e.detail() == systemReason(EIO);
        }
        stopFailingReads();
        QVERIFY(failed);
        QCOMPARE(reader.index(), target);
        for (int i = target; i < target + 3; ++i) {
            QVERIFY(reader.next(&line));
            QCOMPARE(line.toByteArray(), lines[i]);
        }
        QCOMPARE(store.bytes(target + 1), QByteArray("after"));
    }

    // A store started just before 2^31 lines and grown past it: every line
    // is read, in order and at random, and saved; the lines before the start
    // are not kept.
    void countsPastTwoToTheThirtyOne()
    {
        GroundContext context; // the save's progress display
        const qint64 origin = (qint64(1) << 31) - 3;
        SpillPool pool;
        LineStore store(pool);
        store.startAt(origin);
        QCOMPARE(store.count(), origin);
        QByteArrayList lines;
        for (int i = 0; i < 70; ++i) // over two groups of the index
            lines << "line " + QByteArray::number(origin + i);
        lines[5] = QByteArray(300, 'L');
        for (const QByteArray &line : lines)
            store.append(line);
        store.appendTimeStamp(3723004);
        lines << "01:02:03.004";
        QCOMPARE(store.count(), origin + 71);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(store.bytes(origin + i), lines[i]);
        QCOMPARE(store.part(origin + 5, 298, 10), QByteArray("LL"));
        QCOMPARE(store.bytes(origin - 1), QByteArray());

        LineStore::Reader reader(store, qint64(1) << 31);
        QCOMPARE(reader.index(), qint64(1) << 31);
        QByteArrayList read;
        for (QByteArrayView line; reader.next(&line);)
            read << line.toByteArray();
        QCOMPARE(read, lines.mid(3));
        QCOMPARE(reader.index(), store.count());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("log.txt"));
        QObject owner; // the save runs in steps: until it has ended
        SnapshotSave::start(path, linesSnapshot(std::shared_ptr<const LineStore>(&store, [](const LineStore *) {})), &owner);
        QElapsedTimer clock;
        clock.start();
        while (!owner.findChildren<SnapshotSave *>().isEmpty() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), lines.join("\r\n") + "\r\n");

        store.clear();
        QCOMPARE(store.count(), 0);
    }

    void clearStartsAfresh()
    {
        SpillPool pool;
        LineStore store(pool);
        for (int i = 0; i < 100; ++i)
            store.append(QByteArray::number(i));
        store.clear();
        QVERIFY(store.isEmpty());
        QCOMPARE(store.maxLength(), 0);
        store.append(QByteArray("x"));
        QCOMPARE(store.texts(), QStringList{"x"});
    }
};

QTEST_GUILESS_MAIN(LineStoreTest) // an event loop for the save
#include "test_line_store.moc"
