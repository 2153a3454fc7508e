// SPDX-License-Identifier: MIT
// The compact line store behind every log: what goes in comes out, whatever
// the line lengths, chunk boundaries and group boundaries, in memory or moved
// out to the spill file.

#include <QtTest>

#include <new>
#include <numeric>

#include "FailingArrays.h"
#include "FailingReads.h"
#include "platform/KError.h"
#include "GroundContext.h"
#include "platform/LineStore.h"
#include "platform/TLogView.h"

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
        // Several groups of 32 lines, or several chunks; moved out, over two
        // chunks (a line takes its length and a length byte) in any case.
        const int reps = total > 100000 ? 3 : movedOut ? 1 + 2 * 1048576 / (total + int(lengths.size())) : 40;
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
        const int lines = 5000000; // 156250 groups: more than a chunk of index
        for (int i = 0; i < lines; ++i) {
            const char text[2] = {char('a' + i % 26), char('a' + i % 26)};
            store.append(text, i % 3);
        }
        QVERIFY(pool.bytesSpilled() >= 9 * ChunkStore::kChunkSize);
        QVERIFY(pool.bytesInMemory() <= 4 * ChunkStore::kChunkSize);
        for (int i : {0, 1, 2, 31, 32, 4194303, 4194304, 4194305, lines - 1})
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
        QTest::newRow("lines fill their chunk") << 15 << 15 << 65536;      // 16-byte records
        QTest::newRow("index fills its chunk") << 5 << 0 << 131072 * 32; // 8-byte group starts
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

        failUnnamedReads(ChunkStore::kChunkSize, 1); // the chunk after the line's start, once
        LineStore::Reader reader(store, target);
        QByteArrayView line;
        bool failed = false;
        try {
            reader.next(&line);
        } catch (const KError &e) {
            failed = e.message() == QStringLiteral("Stream-Lesefehler") && e.detail() == QStringLiteral("Input/output error");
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
