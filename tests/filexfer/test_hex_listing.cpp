// SPDX-License-Identifier: MIT
// Hex listing lines, the listing of a file and the capture's blocks, computed
// from bytes.

#include <QtTest>

#include <malloc.h>
#include <new>
#include <random>

#include "FailingArrays.h"
#include "filexfer/HexCapture.h"
#include "filexfer/HexListing.h"

namespace {

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray counting(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char(i));
    return out;
}

QStringList linesOf(const HexLines &lines)
{
    QStringList out;
    for (int i = 0; i < lines.lineCount(); ++i)
        out << QString::fromLatin1(lines.line(i));
    return out;
}

// A listing line written out here, apart from the program's own formatting:
// "0x", two upper-case digits and "," for every byte (Latin-1 text).
QByteArray referenceBytes(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray line;
    line.reserve(bytes.size() * 5);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        line += "0x";
        line += digits[b >> 4];
        line += digits[b & 15];
        line += ',';
    }
    return line;
}

// The capture as the receiver describes it, kept as text: the reference the
// computed listing is compared with.
struct TextCapture {
    QByteArray bytes;
    QByteArrayList lines;
    QByteArray pending;
    void append(unsigned char b)
    {
        bytes.append(char(b));
        pending.append(char(b));
        if (pending.size() == 8) {
            lines << referenceBytes(pending);
            pending.clear();
        }
    }
    void endBlock()
    {
        if (!pending.isEmpty())
            lines << referenceBytes(pending);
        pending.clear();
    }
};

// Feeds a script to a capture: a byte value, or -1 for the end of a block.
void feed(HexCapture &capture, const QList<int> &script)
{
    for (int v : script) {
        if (v < 0)
            capture.endBlock();
        else
            capture.append(static_cast<unsigned char>(v));
    }
}

// The heap the process has taken from the allocator.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

class HexListingTest : public QObject {
    Q_OBJECT
    static constexpr int kBlocks = 16 * 1024 * 1024;
    // What the stores keep besides their chunks under the limit (a chunk
    // being written, one taken ahead), about 1 MiB here; the 16 bytes per 64
    // short lines kept apart from the chunks would be 4 MiB more.
    static constexpr qint64 kSlack = 3 * ChunkStore::kChunkSize;
private slots:
    void lineText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QByteArray() << QString();
        QTest::newRow("one") << bytesOf({0x41}) << "0x41,";
        QTest::newRow("41 42 43") << bytesOf({0x41, 0x42, 0x43}) << "0x41,0x42,0x43,";
        QTest::newRow("0x00 and 0xFF") << bytesOf({0x00, 0xFF}) << "0x00,0xFF,";
        QTest::newRow("upper-case digits") << bytesOf({0xab, 0x0c}) << "0xAB,0x0C,";
        QTest::newRow("eight") << bytesOf({1, 2, 3, 4, 5, 6, 7, 0x80})
                               << "0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x80,";
    }
    void lineText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QCOMPARE(QString::fromLatin1(hexlisting::hexLine(bytes)), line);
    }

    void fileListing_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("0 bytes") << 0 << QStringList{};
        QTest::newRow("1 byte") << 1 << QStringList{"0x00,"};
        QTest::newRow("8 bytes") << 8 << QStringList{"0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,"};
        QTest::newRow("9 bytes") << 9 << QStringList{"0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,", "0x08,"};
        QTest::newRow("15 bytes") << 15
                                  << QStringList{"0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,",
                                                 "0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,"};
    }
    void fileListing()
    {
        QFETCH(int, size);
        QFETCH(QStringList, lines);
        HexFileListing listing;
        listing.setBytes(counting(size));
        QCOMPARE(linesOf(listing), lines);
        QCOMPARE(listing.maxLineLength(), qMin(size, 8) * 5);
    }

    void fileListingOfEveryByteValue()
    {
        QByteArray all;
        for (int v = 255; v >= 0; --v)
            all.append(char(v));
        HexFileListing listing;
        listing.setBytes(all);
        QCOMPARE(listing.lineCount(), 32);
        QCOMPARE(QString::fromLatin1(listing.line(0)), "0xFF,0xFE,0xFD,0xFC,0xFB,0xFA,0xF9,0xF8,");
        QCOMPARE(QString::fromLatin1(listing.line(31)), "0x07,0x06,0x05,0x04,0x03,0x02,0x01,0x00,");
    }

    void captureBlocks_data()
    {
        QTest::addColumn<QList<int>>("script"); // -1: the block ends
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("pending");
        QTest::newRow("41 42 0D, end") << QList<int>{0x41, 0x42, 0x0D, -1} << QStringList{"0x41,0x42,0x0D,"}
                                       << QString();
        QTest::newRow("eighth byte ends the block")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 0x0D, -1} << QStringList{"0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x0D,"}
            << QString();
        QList<int> seventeen;
        for (int i = 0; i < 17; ++i)
            seventeen << 0x20 + i;
        QTest::newRow("17 bytes, no end")
            << seventeen
            << QStringList{"0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27,", "0x28,0x29,0x2A,0x2B,0x2C,0x2D,0x2E,0x2F,"}
            << "0x30,";
        QTest::newRow("end without bytes") << QList<int>{-1, -1} << QStringList{} << QString();
        QTest::newRow("each block starts a line")
            << QList<int>{1, 2, 3, -1, 4, 5, -1, 6} << QStringList{"0x01,0x02,0x03,", "0x04,0x05,"} << "0x06,";
        QTest::newRow("blocks of 8 and 9")
            << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, -1, 8, 9, 10, 11, 12, 13, 14, 15, 16, -1}
            << QStringList{"0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,", "0x08,0x09,0x0A,0x0B,0x0C,0x0D,0x0E,0x0F,",
                           "0x10,"}
            << QString();
    }
    void captureBlocks()
    {
        QFETCH(QList<int>, script);
        QFETCH(QStringList, lines);
        QFETCH(QString, pending);
        SpillPool pool;
        HexCapture capture(pool);
        feed(capture, script);
        QCOMPARE(linesOf(capture), lines);
        QCOMPARE(QString::fromLatin1(capture.pendingLine()), pending);
        QCOMPARE(capture.pendingCount(), int(pending.size() / 5));
        QByteArray bytes;
        for (int v : script)
            if (v >= 0)
                bytes.append(char(v));
        QCOMPARE(capture.bytes(), bytes);
    }

    void appendReportsCompletedLines()
    {
        SpillPool pool;
        HexCapture capture(pool);
        for (int i = 0; i < 7; ++i)
            QVERIFY(!capture.append(0x55));
        QVERIFY(capture.append(0x55));
        QVERIFY(!capture.endBlock()); // the line is listed already: no empty line
        QCOMPARE(capture.lineCount(), 1);
        QVERIFY(!capture.append(0x01));
        QVERIFY(capture.endBlock());
        QCOMPARE(capture.lineCount(), 2);
    }

    // Megabytes of bytes cut at random points, across chunk boundaries and
    // many short lines: every line, read at random and in order, is the line
    // the text form of the capture holds. Under a limit of one chunk, both the
    // bytes and the short lines move out to the spill file for the most part.
    void largeCaptureMatchesTheTextForm_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("shortUntil"); // short blocks up to this byte, long ones later
        QTest::addColumn<unsigned>("shortCut");
        QTest::newRow("in memory") << SpillPool::kDefaultLimit << 200000 << 5u;
        QTest::newRow("moved out") << ChunkStore::kChunkSize << 1500000 << 2u;
    }
    void largeCaptureMatchesTheTextForm()
    {
        QFETCH(qint64, limit);
        QFETCH(int, shortUntil);
        QFETCH(unsigned, shortCut);
        std::mt19937 random(20261220);
        SpillPool pool(limit);
        HexCapture capture(pool);
        TextCapture reference;
        const int total = 3 * 1024 * 1024 + 77;
        for (int i = 0; i < total; ++i) {
            const auto b = static_cast<unsigned char>(random());
            capture.append(b);
            reference.append(b);
            const unsigned cut = i < shortUntil ? shortCut : 300;
            if (random() % cut == 0) {
                capture.endBlock();
                reference.endBlock();
            }
        }
        QCOMPARE(capture.size(), qint64(total));
        QCOMPARE(capture.lineCount(), int(reference.lines.size()));
        QCOMPARE(capture.pendingLine(), referenceBytes(reference.pending));
        QCOMPARE(capture.bytes(), reference.bytes);
        for (int row = 0; row < capture.lineCount(); ++row)
            if (capture.line(row) != reference.lines[row])
                QFAIL(qPrintable(QStringLiteral("row %1: %2 instead of %3")
                                     .arg(row)
                                     .arg(QString::fromLatin1(capture.line(row)), QString::fromLatin1(reference.lines[row]))));
        int row = 0;
        bool inOrder = true;
        capture.forEachLine([&](const char *text, int length) {
            inOrder = inOrder && QByteArrayView(text, length) == reference.lines[row];
            ++row;
        });
        QVERIFY(inOrder);
        QCOMPARE(row, capture.lineCount());
    }

    // A listing started just before 2^31 lines and grown past it, with many
    // short lines (over several checkpoints): every line is read at random and
    // in order; the lines before the start are not kept.
    void listingPastTwoToTheThirtyOne()
    {
        const qint64 origin = (qint64(1) << 31) - 100;
        std::mt19937 random(20261221);
        SpillPool pool;
        HexCapture capture(pool);
        capture.startAt(origin);
        TextCapture reference;
        for (int i = 0; i < 20000; ++i) {
            const auto b = static_cast<unsigned char>(random());
            capture.append(b);
            reference.append(b);
            if (random() % 6 == 0) {
                capture.endBlock();
                reference.endBlock();
            }
        }
        QVERIFY(reference.lines.size() > 64 * 10);
        QCOMPARE(capture.lineCount(), origin + reference.lines.size());
        for (int i = 0; i < reference.lines.size(); ++i)
            if (capture.line(origin + i) != reference.lines[i])
                QFAIL(qPrintable(QStringLiteral("row %1: %2 instead of %3")
                                     .arg(origin + i)
                                     .arg(QString::fromLatin1(capture.line(origin + i)),
                                          QString::fromLatin1(reference.lines[i]))));
        QCOMPARE(capture.line(origin - 1), QByteArray());
        QByteArrayList inOrder;
        capture.forEachLine([&](const char *text, int length) { inOrder << QByteArray(text, length); });
        QCOMPARE(inOrder, reference.lines);
        capture.clear();
        QCOMPARE(capture.lineCount(), 0);
    }

    // The capture's bookkeeping of its short lines lives in chunks under the
    // memory budget: millions of one-byte blocks (a CR each, in end-byte
    // mode) take no more heap than the budget allows, the rest goes to the
    // spill file.
    void bookkeepingStaysInTheBudget()
    {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("a sanitized build's heap is the sanitizer's: measured in the plain build");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        QSKIP("a sanitized build's heap is the sanitizer's: measured in the plain build");
#endif
#endif
        SpillPool pool(4 * ChunkStore::kChunkSize);
        HexCapture capture(pool);
        const qint64 before = heapInUse();
        qint64 peak = 0;
        for (int i = 0; i < kBlocks; ++i) {
            capture.append(13);
            capture.endBlock();
            if (i % 65536 == 0)
                peak = qMax(peak, heapInUse() - before);
        }
        peak = qMax(peak, heapInUse() - before);
        QCOMPARE(capture.lineCount(), kBlocks);
        QCOMPARE(capture.line(kBlocks - 1), QByteArray("0x0D,"));
        QVERIFY2(peak < pool.limit() + kSlack, qPrintable(QStringLiteral("%1 bytes of heap").arg(peak)));
        // a byte and a record of about a byte for each block, most of them
        // moved out
        QVERIFY(pool.bytesSpilled() > 2 * qint64(kBlocks));
    }

    // Megabytes appended in stretches cut anywhere, blocks ending between
    // them, moved out for the most part: the same capture as byte by byte.
    void stretchesGiveTheCaptureOfSingleBytes()
    {
        std::mt19937 random(26);
        SpillPool bytePool(ChunkStore::kChunkSize), stretchPool(ChunkStore::kChunkSize);
        HexCapture bytewise(bytePool), inStretches(stretchPool);
        QByteArray stretch;
        qint64 linesInStretch = 0;
        bool linesCounted = true; // each stretch reports the lines it completed
        const auto appendStretch = [&] {
            linesCounted = linesCounted && inStretches.append(stretch.constData(), stretch.size()) == linesInStretch;
            stretch.clear();
            linesInStretch = 0;
        };
        for (int i = 0; i < 3 * 1024 * 1024 + 77; ++i) {
            const auto b = static_cast<unsigned char>(random());
            linesInStretch += bytewise.append(b) ? 1 : 0;
            stretch.append(char(b));
            if (random() % 4000 == 0) // a stretch may end anywhere, also inside a block
                appendStretch();
            if (random() % (i < 1500000 ? 3 : 300) == 0) {
                appendStretch();
                bytewise.endBlock();
                inStretches.endBlock();
            }
        }
        appendStretch();
        QVERIFY(linesCounted);
        QVERIFY(stretchPool.bytesSpilled() > 0);
        QCOMPARE(inStretches.size(), bytewise.size());
        QCOMPARE(inStretches.lineCount(), bytewise.lineCount());
        QCOMPARE(inStretches.pendingLine(), bytewise.pendingLine());
        QVERIFY(inStretches.bytes() == bytewise.bytes());
        QList<QByteArray> one, other;
        bytewise.forEachLine([&](const char *text, int length) { one << QByteArray(text, length); });
        inStretches.forEachLine([&](const char *text, int length) { other << QByteArray(text, length); });
        QVERIFY(one == other);
        for (int k = 0; k < 2000; ++k) {
            const qint64 row = qint64(random() % quint64(bytewise.lineCount()));
            if (inStretches.line(row) != one[qsizetype(row)])
                QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(row)));
        }
    }

    void clearGivesAnEmptyCapture()
    {
        SpillPool pool;
        HexCapture capture(pool);
        feed(capture, {1, 2, 3, -1, 4, 5});
        capture.clear();
        QCOMPARE(capture.size(), 0);
        QCOMPARE(capture.lineCount(), 0);
        QCOMPARE(capture.pendingCount(), 0);
        QCOMPARE(capture.maxLineLength(), 0);
        feed(capture, {9, -1});
        QCOMPARE(linesOf(capture), QStringList{"0x09,"});
    }

    void endByteRule_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("byte");
        QTest::addColumn<bool>("matches");
        QTest::newRow("13 / 0x0D") << 13 << 0x0D << true;
        QTest::newRow("0 / 0x00") << 0 << 0x00 << true;
        QTest::newRow("255 / 0xFF") << 255 << 0xFF << true;
        QTest::newRow("269 is not 0x0D") << 269 << 0x0D << false;
        QTest::newRow("-243 is not 0x0D") << -243 << 0x0D << false;
        QTest::newRow("256 is not 0x00") << 256 << 0x00 << false;
        QTest::newRow("-1 is not 0xFF") << -1 << 0xFF << false;
    }
    void endByteRule()
    {
        QFETCH(int, number);
        QFETCH(int, byte);
        QFETCH(bool, matches);
        QCOMPARE(isEndByte(number, static_cast<unsigned char>(byte)), matches);
    }

    // When the next chunk cannot be had, the byte is neither in the buffer
    // nor in the listing, and capturing goes on once memory is there again.
    void failedGrowthChangesNothing()
    {
        SpillPool pool;
        HexCapture capture(pool);
        const int chunk = 1 << 20;
        for (int i = 0; i < chunk - 3; ++i)
            capture.append(0x11);
        capture.endBlock();
        for (int i = 0; i < 3; ++i)
            capture.append(0x22);
        const int lines = capture.lineCount();
        const QByteArray pending = capture.pendingLine();

        bool failed = false;
        failArraysFrom(chunk);
        try {
            capture.append(0x33);
        } catch (const std::bad_alloc &) {
            failed = true;
        }
        failArraysFrom(0);
        QVERIFY(failed);
        QCOMPARE(capture.size(), qint64(chunk));
        QCOMPARE(capture.lineCount(), lines);
        QCOMPARE(capture.pendingLine(), pending);

        capture.append(0x33);
        QCOMPARE(capture.size(), qint64(chunk) + 1);
        QCOMPARE(capture.pendingLine(), QByteArray("0x22,0x22,0x22,0x33,"));
    }

    // A stretch that reaches into a chunk that cannot be had: the bytes that
    // fit before it are in the buffer and in the listing, the rest is not.
    void failedGrowthInAStretchKeepsWhatFits()
    {
        SpillPool pool;
        HexCapture capture(pool);
        const int chunk = 1 << 20;
        const QByteArray first(chunk - 13, char(0x11));
        QCOMPARE(capture.append(first.constData(), first.size()), (chunk - 13) / 8);
        const QByteArray stretch = counting(20); // 13 fit, the 14th needs a new chunk
        bool failed = false;
        failArraysFrom(chunk);
        try {
            capture.append(stretch.constData(), stretch.size());
        } catch (const std::bad_alloc &) {
            failed = true;
        }
        failArraysFrom(0);
        QVERIFY(failed);
        QCOMPARE(capture.size(), qint64(chunk));
        QCOMPARE(capture.lineCount(), chunk / 8); // the 13 bytes fill two lines
        QCOMPARE(capture.line(chunk / 8 - 2), QByteArray("0x11,0x11,0x11,0x00,0x01,0x02,0x03,0x04,"));
        QCOMPARE(capture.line(chunk / 8 - 1), QByteArray("0x05,0x06,0x07,0x08,0x09,0x0A,0x0B,0x0C,"));
        QCOMPARE(capture.pendingCount(), 0);
        QCOMPARE(capture.at(chunk - 1), static_cast<unsigned char>(12));
    }
};

QTEST_MAIN(HexListingTest)
#include "test_hex_listing.moc"
