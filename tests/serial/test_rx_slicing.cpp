// SPDX-License-Identifier: MIT
// A burst far larger than one notification's slice: it arrives in several
// notifications, in order, every byte handled once; a notification that stops
// early (its handler failed) leaves the rest waiting for the next arrival.

#include <QtTest>

#include <optional>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "GroundContext.h"
#include "LineBytes.h"
#include "PtyPair.h"
#include "serial/TComPortN.h"

namespace {

// Writes what the pseudo-terminal takes while the event loop runs, as a board
// flooding the line would.
void flood(PtyPair &board, const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(board.masterFd(), bytes.constData() + at, size_t(bytes.size() - at));
        if (n > 0)
            at += n;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

struct Reader {
    explicit Reader(TComPortN &p) : port(p) {}
    TComPortN &port;
    QByteArray got;
    int notifications = 0;
    int largestSlice = 0;
    bool nested = false, inside = false;
    // Takes at most this many bytes of the next notification, then stops as a
    // failing handler would; -1 takes everything.
    int stopAfter = -1;
    // Notifications (counted from 1) that stop after their first 10 bytes.
    QList<int> failing;
    // While set, every notification fails before it takes a byte.
    bool stalled = false;
    // What each notification costs besides taking the bytes (a busy window).
    int busyMs = 0;

    void onRx(int count)
    {
        nested |= inside;
        inside = true;
        ++notifications;
        const int waiting = port.InputCount();
        largestSlice = qMax(largestSlice, waiting);
        QCOMPARE(count, waiting);
        if (failing.contains(notifications))
            stopAfter = 10;
        const int take = stalled ? 0 : stopAfter >= 0 ? qMin(stopAfter, waiting) : waiting;
        stopAfter = -1;
        QByteArray buffer(take, Qt::Uninitialized);
        QCOMPARE(port.Read(buffer.data(), take), take);
        got += buffer;
        if (busyMs > 0)
            QThread::msleep(ulong(busyMs));
        inside = false;
    }
};

} // namespace

class RxSlicingTest : public QObject {
    Q_OBJECT
    std::optional<GroundContext> context_; // anew for each test

private slots:
    void init() { context_.emplace(); }
    void cleanup() { context_.reset(); }

    void burstArrivesInOrderedSlices_data()
    {
        QTest::addColumn<int>("maxSlice");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("failing");
        QTest::newRow("4 KiB slices, 300 kB") << 4096 << 300000 << QList<int>{};
        QTest::newRow("odd slices, 100 kB") << 1000 << 100000 << QList<int>{};
        QTest::newRow("adaptive slices, 6 MB") << int(TComPortN::kMaxSliceBytes) << 6000000 << QList<int>{};
        // The rest of a failed slice waits for the next arrival, which a flood
        // that goes on brings: nothing is lost and the order holds.
        QList<int> everyThird;
        for (int n = 3; n < 600; n += 3)
            everyThird << n;
        QTest::newRow("failures within a flood") << 4096 << 2000000 << everyThird;
    }
    void burstArrivesInOrderedSlices()
    {
        QFETCH(int, maxSlice);
        QFETCH(int, size);
        QFETCH(QList<int>, failing);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        port.setMaxSliceBytes(maxSlice);
        Reader reader(port);
        reader.failing = failing;
        connect(&port, &TComPortN::RxChar, this, [&reader](int count) { reader.onRx(count); });

        const QByteArray sent = lineBytes(size);
        flood(board, sent);
        QTRY_COMPARE_WITH_TIMEOUT(reader.got.size(), sent.size(), 30000);
        QVERIFY(reader.got == sent);
        QVERIFY(!reader.nested);
        QVERIFY(reader.largestSlice <= maxSlice);
        QVERIFY2(reader.notifications >= size / maxSlice, qPrintable(QString::number(reader.notifications)));
    }

    // A consumer that fails at every notification while the board floods: the
    // port reads ahead no more than about two slices, the driver holds the
    // rest and the board meets back-pressure. Each failed notification leaves
    // the driver watched, and the bytes it holds count as an arrival: once the
    // consumer takes again, everything follows, in order.
    void aStalledConsumerLeavesTheFloodInTheDriver()
    {
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        port.setMaxSliceBytes(4096);
        Reader reader(port);
        reader.stalled = true;
        connect(&port, &TComPortN::RxChar, this, [&reader](int count) { reader.onRx(count); });

        // The board writes as long as the line takes bytes. It has met
        // back-pressure when three notifications in a row came while the line
        // took nothing and the port read nothing more.
        const QByteArray sent = lineBytes(2 << 20);
        qsizetype at = 0;
        int quietNotifications = 0;
        QElapsedTimer clock;
        clock.start();
        while (at < sent.size() && quietNotifications < 3 && clock.elapsed() < 20000) {
            const ssize_t n = ::write(board.masterFd(), sent.constData() + at, size_t(qMin<qsizetype>(4096, sent.size() - at)));
            at += qMax<ssize_t>(n, 0);
            const int notifications = reader.notifications;
            const int waiting = port.InputCount();
            QCoreApplication::processEvents();
            if (n > 0 || port.InputCount() != waiting)
                quietNotifications = 0;
            else if (reader.notifications > notifications)
                ++quietNotifications;
        }
        QVERIFY2(at < 512 * 1024, qPrintable(QStringLiteral("the line took %1 bytes").arg(at)));
        QVERIFY2(quietNotifications == 3,
                 qPrintable(QStringLiteral("no notification for the %1 bytes waiting").arg(port.InputCount())));
        QVERIFY2(at < 512 * 1024, qPrintable(QStringLiteral("the line took %1 bytes").arg(at)));
        // Two slices of 4 KiB, but at least 64 KiB, and what one read brought beyond.
        QVERIFY2(port.InputCount() <= 2 * 65536, qPrintable(QStringLiteral("%1 bytes read ahead").arg(port.InputCount())));
        QCOMPARE(reader.got, QByteArray());

        reader.stalled = false;
        clock.restart();
        while (reader.got.size() < sent.size() && clock.elapsed() < 30000) {
            const ssize_t n = ::write(board.masterFd(), sent.constData() + at, size_t(sent.size() - at));
            if (n > 0)
                at += n;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        QVERIFY2(reader.got.size() == sent.size(),
                 qPrintable(QStringLiteral("%1 of %2 bytes arrived, %3 sent").arg(reader.got.size()).arg(sent.size()).arg(at)));
        QVERIFY(reader.got == sent);
        QVERIFY(!reader.nested);
    }

    // A board that sends and hangs up (a reset): every byte the driver
    // delivered is announced before the loss, also when the window is busy
    // and the queue holds much more than a slice when the hang-up is read.
    void bytesBeforeAHangUpAreAnnouncedFirst_data()
    {
        QTest::addColumn<int>("maxSlice");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("busyMs");
        QTest::newRow("small slices, busy window") << 1000 << 20480 << 5;
        // The slice shrinks to what the busy window handles in its time, far
        // below what is read ahead.
        QTest::newRow("adapted slices, busy window") << int(TComPortN::kMaxSliceBytes) << 300000 << 20;
    }
    void bytesBeforeAHangUpAreAnnouncedFirst()
    {
        QFETCH(int, maxSlice);
        QFETCH(int, size);
        QFETCH(int, busyMs);
        PtyPair board;
        TComPortN port(QStringLiteral("ComPort"));
        port.setReportLoss(false);
        port.setPort(board.slavePath());
        port.Open();
        port.setMaxSliceBytes(maxSlice);
        Reader reader(port);
        reader.busyMs = busyMs;
        connect(&port, &TComPortN::RxChar, this, [&reader](int count) { reader.onRx(count); });
        qsizetype announcedAtLoss = -1;
        connect(&port, &TComPortN::Lost, this, [&] { announcedAtLoss = reader.got.size(); });

        const QByteArray sent = lineBytes(size);
        flood(board, sent);
        // The hang-up comes when the driver has delivered every byte (what it
        // still held then would go with the line): most of them wait in the
        // port's queue, not yet announced.
        QTRY_COMPARE_WITH_TIMEOUT(reader.got.size() + port.InputCount(), sent.size(), 30000);
        QVERIFY(port.InputCount() > 0);
        board.closeMaster();
        QTRY_VERIFY_WITH_TIMEOUT(announcedAtLoss >= 0, 30000);
        QCOMPARE(announcedAtLoss, sent.size());
        QVERIFY(reader.got == sent);
        QVERIFY(!port.Connected());
    }

    void aStoppedNotificationWaitsForTheNextArrival()
    {
        PtyPair board;
        // Opened before the port takes exclusive use: counts what the driver holds.
        const int probe = ::open(qPrintable(board.slavePath()), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        QVERIFY(probe >= 0);
        TComPortN port(QStringLiteral("ComPort"));
        port.setPort(board.slavePath());
        port.Open();
        port.setMaxSliceBytes(1000);
        Reader reader(port);
        connect(&port, &TComPortN::RxChar, this, [&reader](int count) { reader.onRx(count); });

        // The whole burst is in the driver before the program looks.
        const QByteArray sent = lineBytes(3000);
        board.write(sent);
        // Without running the event loop, so that the port reads nothing yet.
        int queued = 0;
        QElapsedTimer waited;
        waited.start();
        while (::ioctl(probe, FIONREAD, &queued) == 0 && queued < sent.size() && waited.elapsed() < 10000)
            ::usleep(1000);
        ::close(probe);
        QCOMPARE(queued, sent.size());
        reader.stopAfter = 100; // the first notification fails after 100 bytes
        QTRY_VERIFY(reader.notifications >= 1);
        // Nothing more comes on its own while the rest waits ...
        QTest::qWait(200);
        QCOMPARE(reader.notifications, 1);
        QCOMPARE(reader.got, sent.left(100));
        QCOMPARE(port.InputCount(), sent.size() - 100);
        // ... until the board sends again: then everything follows, in order.
        flood(board, "Z");
        QTRY_COMPARE(reader.got.size(), sent.size() + 1);
        QVERIFY(reader.got == sent + "Z");
    }
};

QTEST_GUILESS_MAIN(RxSlicingTest)
#include "test_rx_slicing.moc"
