// SPDX-License-Identifier: MIT
// The port component's reading side on a real pseudo-terminal: what the
// driver holds reaches the queue in order; between notifications no more
// than the read-ahead is taken and the rest of a flood stays in the driver,
// while a write waits much more is; a notification's slice is all it sees;
// the bytes before an end of file are kept and the failure comes after them.

#include <QtTest>

#include <atomic>
#include <cerrno>
#include <thread>
#include <unistd.h>

#include "LineBytes.h"
#include "PtyPair.h"
#include "serial/PortReader.h"
#include "serial/SerialDevice.h"

namespace {

// A reader on the program's end of a pseudo-terminal.
struct Line {
    PtyPair board;
    PortReader reader;
    Line() { reader.setDescriptor(SerialDevice::open(board.slavePath(), 115200)); }
    ~Line() { ::close(reader.descriptor()); }
    QByteArray take(int count)
    {
        QByteArray out(count, Qt::Uninitialized);
        out.resize(reader.peek(out.data(), count));
        reader.discard(int(out.size()));
        return out;
    }
    // Reads until the driver has nothing more for the reader (or it has no room).
    void readAll(bool writing)
    {
        int error = 0;
        for (int quiet = 0; quiet < 20 && reader.room(writing) > 0;) {
            const int got = reader.read(writing, error);
            QVERIFY2(got >= 0, qPrintable(QString::number(error)));
            quiet = got > 0 ? 0 : quiet + 1;
            if (got == 0)
                ::usleep(1000);
        }
    }
};

} // namespace

class PortReaderTest : public QObject {
    Q_OBJECT
private slots:
    void whatTheDriverHoldsArrivesInOrder()
    {
        Line line;
        const QByteArray sent = lineBytes(3000);
        QVERIFY(line.board.writeArrived(sent));
        int error = -1;
        QCOMPARE(line.reader.read(false, error), 3000);
        QCOMPARE(line.reader.available(), 3000);
        QCOMPARE(line.take(1000), sent.left(1000));
        QCOMPARE(line.take(5000), sent.mid(1000));
        QCOMPARE(line.reader.available(), 0);
        QCOMPARE(line.reader.read(false, error), 0); // nothing waiting: no failure
    }

    // A flood: between notifications the queue stops at the read-ahead (two
    // slices, at least 64 KiB, and what one read brought beyond) and the
    // board meets back-pressure; while a write waits it takes on. Nothing is
    // lost and the order holds.
    void theReadAheadLeavesAFloodInTheDriver()
    {
        Line line;
        line.reader.setMaxSliceBytes(4096);
        const QByteArray sent = lineBytes(1 << 20);
        std::atomic<qsizetype> written{0};
        std::atomic<bool> stop{false};
        std::thread boardThread([&] {
            while (written < sent.size() && !stop) {
                const ssize_t n = ::write(line.board.masterFd(), sent.constData() + written,
                                          size_t(qMin<qsizetype>(4096, sent.size() - written)));
                if (n > 0)
                    written += n;
                else
                    ::usleep(500);
            }
        });
        line.readAll(false);
        QCOMPARE(line.reader.room(false), 0);
        QVERIFY2(line.reader.backlog() <= 2 * 65536, qPrintable(QString::number(line.reader.backlog())));
        ::usleep(20000);
        const qsizetype heldBack = written;
        QVERIFY2(heldBack < sent.size(), "the board was never held back");

        line.readAll(true); // a write waits: the line is read on
        QVERIFY2(line.reader.backlog() > 2 * 65536 || written == sent.size(),
                 qPrintable(QString::number(line.reader.backlog())));

        QByteArray got;
        for (int rounds = 0; got.size() < sent.size() && rounds < 20000; ++rounds) {
            got += line.take(line.reader.available());
            line.readAll(false);
        }
        stop = true;
        boardThread.join();
        QCOMPARE(got.size(), sent.size());
        QVERIFY(got == sent);
    }

    // Within a notification only its slice is to be seen and taken; what it
    // leaves stays first in the queue.
    void aNotificationSeesItsSliceOnly()
    {
        Line line;
        const QByteArray sent = lineBytes(3000);
        QVERIFY(line.board.writeArrived(sent));
        int error = 0;
        QCOMPARE(line.reader.read(false, error), 3000);
        line.reader.setMaxSliceBytes(1000);
        QCOMPARE(line.reader.nextSlice(), 1000);
        line.reader.offer(1000);
        QCOMPARE(line.reader.available(), 1000);
        QCOMPARE(line.take(300), sent.left(300));
        QCOMPARE(line.take(400), sent.mid(300, 400));
        QCOMPARE(line.reader.available(), 300);
        QByteArray peeked(5000, 0);
        QCOMPARE(line.reader.peek(peeked.data(), 5000), 300); // the rest of the slice, and no more
        QCOMPARE(line.reader.endOffer(), 300);
        QCOMPARE(line.reader.available(), 2300);
        QCOMPARE(line.take(2300), sent.mid(700));
    }

    // The board leaves after its last bytes were read: the read fails (with
    // an error that means a lost device) and the bytes stay for the program.
    void bytesReadBeforeTheEndStay()
    {
        Line line;
        QVERIFY(line.board.writeArrived("last"));
        int error = -1;
        QCOMPARE(line.reader.read(false, error), 4);
        line.board.closeMaster();
        QCOMPARE(line.reader.read(false, error), -1);
        QVERIFY2(error == EIO || error == 0, qPrintable(QString::number(error)));
        QCOMPARE(line.take(10), QByteArray("last"));
    }

    // The slice follows the measured cost: about kSliceTargetNs a notification,
    // half-way from the last size, within its bounds; too few bytes say
    // nothing.
    void theSliceFollowsTheCost_data()
    {
        QTest::addColumn<int>("maxSlice");
        QTest::addColumn<int>("taken");
        QTest::addColumn<qint64>("ns");
        QTest::addColumn<int>("slice");
        QTest::newRow("fast: grows half-way to the fit") << int(PortReader::kMaxSliceBytes) << 65536 << qint64(1'000'000) << 98304;
        QTest::newRow("slow: shrinks half-way") << int(PortReader::kMaxSliceBytes) << 65536 << qint64(8'000'000) << 40960;
        QTest::newRow("very slow: not below the least") << int(PortReader::kMaxSliceBytes) << 65536 << qint64(1'000'000'000) << 34816;
        QTest::newRow("too few bytes to tell") << int(PortReader::kMaxSliceBytes) << 4095 << qint64(1) << 65536;
        QTest::newRow("capped") << 20000 << 20000 << qint64(1) << 20000;
    }
    void theSliceFollowsTheCost()
    {
        QFETCH(int, maxSlice);
        QFETCH(int, taken);
        QFETCH(qint64, ns);
        QFETCH(int, slice);
        PortReader reader;
        reader.setMaxSliceBytes(maxSlice);
        reader.adaptSlice(taken, ns);
        QCOMPARE(reader.sliceBytes(), slice);
    }
};

QTEST_GUILESS_MAIN(PortReaderTest)
#include "test_port_reader.moc"
