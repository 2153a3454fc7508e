// SPDX-License-Identifier: MIT
// When the port component reads and announces, on a real pseudo-terminal and
// the display frames of a held clock: a trickle is read and announced once a
// frame, a burst at once and slice by slice in later passes of the event
// loop, never one inside another nor inside a write, whose arrivals follow
// when it ends.

#include <QtTest>

#include <unistd.h>

#include "GroundContext.h"
#include "LineBytes.h"
#include "PtyPair.h"
#include "base/FrameThrottle.h"
#include "serial/PortReader.h"
#include "serial/RxNotifications.h"
#include "serial/SerialDevice.h"
#include "base/SteppedClock.h"

namespace {

// Notifications of a reader on the program's end of a pseudo-terminal, with
// what each one offered and took; frames wait for the test's clock.
struct Reception {
    GroundContext context;
    SteppedClock clock;
    PtyPair board;
    PortReader reader;
    RxNotifications notifications{reader, [this](int slice) { onNotification(slice); },
                                  [this](int error) { failures << error; }, nullptr};
    QList<int> slices;
    QList<int> failures;
    QByteArray got;
    bool inside = false, nested = false;

    enum class Frames { Held, System };
    explicit Reception(Frames frames = Frames::Held) : clock(frames == Frames::Held ? SteppedClock::Frames::Held : SteppedClock::Frames::System)
    {
        Clock::install(&clock);
        reader.setDescriptor(SerialDevice::open(board.slavePath(), 115200));
        notifications.start();
    }
    ~Reception()
    {
        notifications.stop();
        ::close(reader.descriptor());
    }
    void onNotification(int slice)
    {
        nested |= inside;
        inside = true;
        slices << slice;
        QByteArray bytes(reader.available(), Qt::Uninitialized);
        reader.peek(bytes.data(), int(bytes.size()));
        reader.discard(int(bytes.size()));
        got += bytes;
        inside = false;
    }
    // Lets the event loop run (the socket notifier, posted notifications).
    static void passes(int n = 5)
    {
        for (int i = 0; i < n; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

class RxNotificationsTest : public QObject {
    Q_OBJECT
private slots:
    // A trickle: the first bytes are announced when they come; what follows
    // within the frame waits in the driver and is read and announced at the
    // frame, however long the event loop runs meanwhile.
    void aTrickleIsAnnouncedOnceAFrame()
    {
        Reception r;
        QVERIFY(r.board.writeArrived("ADC_RD_A00=0100\r"));
        QTRY_COMPARE(r.slices.size(), 1);
        QVERIFY(r.board.writeArrived("ADC_RD_A01=0200\r"));
        QVERIFY(r.board.writeArrived("ADC_RD_A02=0300\r"));
        QTest::qWait(50);
        QCOMPARE(r.slices.size(), 1);
        QCOMPARE(r.board.unread(), 32); // left in the driver
        r.clock.advance(FrameThrottle::kFrameMs);
        QCOMPARE(r.slices, (QList<int>{16, 32}));
        QCOMPARE(r.got, QByteArray("ADC_RD_A00=0100\rADC_RD_A01=0200\rADC_RD_A02=0300\r"));
        QVERIFY(r.failures.isEmpty());
    }

    // A burst: read at once, announced in later passes, one slice at a time,
    // in order; never a notification inside another.
    void aBurstIsAnnouncedSliceBySlice()
    {
        Reception r(Reception::Frames::System);
        r.reader.setMaxSliceBytes(1000);
        const QByteArray sent = lineBytes(3000);
        QVERIFY(r.board.writeArrived(sent));
        QCoreApplication::processEvents(); // the burst is read
        QVERIFY(r.slices.isEmpty());      // and announced in the passes after
        QCOMPARE(r.reader.backlog(), qsizetype(sent.size()));
        QTRY_VERIFY(r.got.size() == sent.size());
        QVERIFY(r.got == sent);
        QCOMPARE(r.slices, QList<int>(3, 1000));
        QVERIFY(!r.nested);
    }

    // While a blocking write runs nothing is announced; what was read
    // meanwhile is announced when it ends.
    void nothingDuringAWrite()
    {
        Reception r;
        r.notifications.writeBegins();
        QVERIFY(r.board.writeArrived(lineBytes(3000)));
        r.passes();
        QVERIFY(r.slices.isEmpty());
        QVERIFY(r.reader.backlog() > 0); // read, not announced
        r.notifications.writeEnds();
        QVERIFY(r.slices.isEmpty()); // not inside the write's caller either
        QTRY_COMPARE(r.got, lineBytes(3000));
    }

    // A board that leaves: the failure is reported once, as a hang-up or an
    // error that means the device is gone, and nothing is announced.
    void aHangUpIsAFailureOfReading()
    {
        Reception r;
        r.board.closeMaster();
        QTRY_VERIFY(!r.failures.isEmpty());
        QVERIFY2(r.failures.first() == 0 || r.failures.first() == EIO, qPrintable(QString::number(r.failures.first())));
        QVERIFY(r.slices.isEmpty());
    }
};

QTEST_MAIN(RxNotificationsTest)
#include "test_rx_notifications.moc"
