// SPDX-License-Identifier: MIT
// The receive dispatcher hands bytes over in stretches up to the next line
// end: what a byte consumer that takes whole stretches sees, and that wishes
// and failures still act at the byte and the line they concern.

#include <QtTest>

#include "GroundContext.h"
#include "PortFeed.h"
#include "PtyPair.h"
#include "link/RxDispatcher.h"
#include "base/KError.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"

namespace {

struct Lines : RxLineSink {
    QStringList got;
    std::function<void(const QByteArray &)> whileTaking;
    void want(bool on) { setWantsLines(on); }
    void takeLine(const QByteArray &line, const RxArrival &) override
    {
        got << QString::fromLatin1(line);
        if (whileTaking)
            whileTaking(line);
    }
};

// Takes whole stretches and fails at a given byte, as the capture does.
struct Stretches : RxByteSink {
    QList<QByteArray> stretches;
    QByteArray bytes;
    char failsOn = 0;
    void want(bool on) { setWantsBytes(on); }
    void takeByte(unsigned char b) override { bytes.append(char(b)); }
    void takeBytes(QByteArrayView in, qsizetype *taken) override
    {
        stretches << in.toByteArray();
        for (*taken = 0; *taken < in.size(); ++*taken) {
            if (failsOn && in[*taken] == failsOn)
                raise(QStringLiteral("capture failed"));
            bytes.append(in[*taken]);
        }
    }
};

struct Rx {
    GroundContext context;
    TComPortN port{QStringLiteral("ComPort")};
    TLedCheck lamp{QStringLiteral("LED_RxD"), QStringLiteral("RxD")};
    RxDispatcher rx{context.base.clock(), port, lamp};
    Stretches capture;
    Lines log;
    PtyPair board;

    Rx()
    {
        rx.Timer_Rx.setInterval(3600 * 1000);
        rx.addByteSink(capture);
        rx.addLineSink(log);
    }
    bool boardSends(const QByteArray &bytes) { return boardSendsTo(port, board, bytes); }
};

} // namespace

class RxStretchesTest : public QObject {
    Q_OBJECT
private slots:
    // While lines are assembled a stretch ends at each line end; without
    // line assembly the whole slice is one stretch.
    void stretchesEndAtLineEnds_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QList<QByteArray>>("stretches");
        QTest::newRow("lines assembled") << true << QList<QByteArray>{"A1\r", "\r", "B2\n\r", "C3"};
        QTest::newRow("no line consumer") << false << QList<QByteArray>{"A1\r\rB2\n\rC3"};
    }
    void stretchesEndAtLineEnds()
    {
        QFETCH(bool, lines);
        QFETCH(QList<QByteArray>, stretches);
        Rx r;
        r.capture.want(true);
        r.log.want(lines);
        r.rx.dispatch("A1\r\rB2\n\rC3");
        QCOMPARE(r.capture.stretches, stretches);
        QCOMPARE(r.log.got, lines ? QStringList({"A1", "B2"}) : QStringList());
    }

    // The capture fails in the middle of a stretch: the lines before were
    // routed, the bytes before the failing one reach the line, the rest
    // waits in the port.
    void aByteConsumerFailingInsideAStretch()
    {
        Rx r;
        r.capture.want(true);
        r.log.want(true);
        r.capture.failsOn = '!';
        QVERIFY(r.boardSends("L1\rL2\rABC!DEF\r"));
        QVERIFY_THROWS_EXCEPTION(KError, r.rx.ComPortRxChar(0));
        QCOMPARE(r.log.got, (QStringList{"L1", "L2"}));
        QCOMPARE(r.capture.bytes, QByteArray("L1\rL2\rABC"));
        QCOMPARE(r.rx.rxLine(), QByteArray("ABC"));
        QCOMPARE(r.port.InputCount(), 4);
        r.rx.ComPortRxChar(0);
        QCOMPARE(r.log.got, (QStringList{"L1", "L2", "ABCDEF"}));
        QCOMPARE(r.capture.bytes, QByteArray("L1\rL2\rABCDEF\r"));
    }

    // Two byte consumers get each byte in turn: when the second fails at a
    // byte, the first has that byte and none after it.
    void severalByteConsumersTakeEachByteInTurn()
    {
        Rx r;
        Stretches second;
        r.rx.addByteSink(second);
        r.capture.want(true);
        second.want(true);
        r.log.want(true);
        second.failsOn = '!';
        QVERIFY(r.boardSends("AB!CD\r"));
        QVERIFY_THROWS_EXCEPTION(KError, r.rx.ComPortRxChar(0));
        QCOMPARE(r.capture.bytes, QByteArray("AB!"));
        QCOMPARE(second.bytes, QByteArray("AB"));
        QCOMPARE(r.rx.rxLine(), QByteArray("AB"));
        QCOMPARE(r.port.InputCount(), 3);
    }

    // A line consumer that switches the capture off while it takes a line:
    // the bytes after that line are not captured, in the same notification.
    void aWishChangedWhileALineIsRoutedCountsFromTheNextByte()
    {
        Rx r;
        r.capture.want(true);
        r.log.want(true);
        r.log.whileTaking = [&r](const QByteArray &line) {
            if (line == "OFF")
                r.capture.want(false);
            if (line == "QUIET")
                r.log.want(false);
        };
        r.rx.dispatch("a\rOFF\rb\rQUIET\rc\rd");
        QCOMPARE(r.capture.bytes, QByteArray("a\rOFF\r"));
        QCOMPARE(r.log.got, (QStringList{"a", "OFF", "b", "QUIET"}));
        QCOMPARE(r.rx.rxLine(), QByteArray()); // no line assembly after QUIET
    }
};

QTEST_MAIN(RxStretchesTest)
#include "test_rx_stretches.moc"
