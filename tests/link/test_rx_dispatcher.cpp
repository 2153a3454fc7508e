// SPDX-License-Identifier: MIT
// The receive dispatcher with plain consumers and no window: line assembly,
// the order of the consumers and their wishes, the failure rule on a real
// port, and the receive watchdog.

#include <QtTest>

#include "GroundContext.h"
#include "PortFeed.h"
#include "PtyPair.h"
#include "link/RxDispatcher.h"
#include "base/KError.h"
#include "base/SteppedClock.h"
#include "serial/TComPortN.h"
#include "widgets/TLedCheck.h"

namespace {

// What reached which consumer, in order.
using Journal = QStringList;

struct LineRecorder : RxLineSink {
    LineRecorder(const QString &name, Journal &journal) : name(name), journal(journal) {}
    QString name;
    Journal &journal;
    QByteArray failsOn;             // taking this line fails
    std::function<void()> whileTaking; // runs as a line is taken

    void want(bool on) { setWantsLines(on); }
    void takeLine(const QByteArray &line, const RxArrival &) override
    {
        journal << name + QLatin1Char(' ') + QString::fromLatin1(line);
        if (whileTaking)
            whileTaking();
        if (line == failsOn)
            raise(name + QStringLiteral(" failed"));
    }
};

struct ByteRecorder : RxByteSink {
    bool pauseMode = false;
    char failsOn = 0; // taking this byte fails
    QByteArray bytes;
    int pauses = 0;

    void want(bool on) { setWantsBytes(on); }
    void takeByte(unsigned char b) override
    {
        if (failsOn && b == static_cast<unsigned char>(failsOn))
            raise(QStringLiteral("capture failed"));
        bytes.append(char(b));
    }
    bool endsBlocksAtPause() const override { return wantsBytes() && pauseMode; }
    void pauseEnded() override { ++pauses; }
};

// The dispatcher with a capture and three line consumers, registered as the
// program registers the receive log, the console and the terminal decoder.
struct Rx {
    GroundContext context;
    SteppedClock clock; // the watchdog ticks when the test lets its time pass
    bool clockInstalled = (Clock::install(&clock), true);
    TComPortN port{QStringLiteral("ComPort")};
    TLedCheck lamp{QStringLiteral("LED_RxD"), QStringLiteral("RxD")};
    RxDispatcher rx{port, lamp};
    TPrecTimer &watchdog = rx.Timer_Rx;
    Journal journal;
    ByteRecorder capture;
    LineRecorder log{QStringLiteral("log"), journal};
    LineRecorder console{QStringLiteral("console"), journal};
    LineRecorder terminal{QStringLiteral("terminal"), journal};
    PtyPair board;

    Rx()
    {
        rx.addByteSink(capture);
        rx.addLineSink(log);
        rx.addLineSink(console);
        rx.addLineSink(terminal);
    }

    void dispatch(const QList<QByteArray> &chunks)
    {
        for (const QByteArray &chunk : chunks)
            rx.dispatch(chunk);
    }
    bool boardSends(const QByteArray &bytes) { return boardSendsTo(port, board, bytes); }
    // The watchdog's period passes.
    void tick() { clock.advance(watchdog.Interval()); }
};

QStringList routed(const QStringList &consumers, const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines)
        for (const QString &consumer : consumers)
            out << consumer + QLatin1Char(' ') + line;
    return out;
}

} // namespace

class RxDispatcherTest : public QObject {
    Q_OBJECT
private slots:
    void lineAssembly_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QByteArray>("pending");
        QTest::newRow("OK CR LF OK CR LF") << QList<QByteArray>{"OK\r\nOK\r\n"} << QStringList{"OK", "OK"}
                                           << QByteArray();
        QTest::newRow("LF only gives none") << QList<QByteArray>{"OK\nOK\n"} << QStringList{} << QByteArray("OKOK");
        QTest::newRow("CR CR gives none") << QList<QByteArray>{"\r\r"} << QStringList{} << QByteArray();
        QTest::newRow("A TAB B CR") << QList<QByteArray>{"A\tB\r"} << QStringList{"AB"} << QByteArray();
        QTest::newRow("0xB0 and DEL dropped") << QList<QByteArray>{"A\xb0" "B\x7f\rC"} << QStringList{"AB"}
                                              << QByteArray("C");
        QTest::newRow("split over notifications")
            << QList<QByteArray>{"GPIO_", "RD_A0", "0=1", "\r"} << QStringList{"GPIO_RD_A00=1"} << QByteArray();
    }
    void lineAssembly()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, lines);
        QFETCH(QByteArray, pending);
        Rx r;
        r.log.want(true);
        r.terminal.want(true);
        r.dispatch(chunks);
        QCOMPARE(r.journal, routed({"log", "terminal"}, lines)); // each line routed once, whole
        QCOMPARE(r.rx.rxLine(), pending);
    }

    void everyByteToCaptureThenLinesInRegisteredOrder()
    {
        Rx r;
        r.capture.want(true);
        r.log.want(true);
        r.console.want(true);
        r.terminal.want(true);
        r.dispatch({"L1\rL2\r"});
        QCOMPARE(r.journal, routed({"log", "console", "terminal"}, {"L1", "L2"}));
        QCOMPARE(r.capture.bytes, QByteArray("L1\rL2\r"));
    }

    // Each consumer is asked at the moment its step runs: a wish that changes
    // while a line is routed counts for that very line.
    void eachLineOnlyWhereItIsWanted()
    {
        Rx r;
        r.console.want(true);
        r.dispatch({"only console\r"});
        QCOMPARE(r.journal, QStringList{"console only console"});
        r.console.want(false);
        r.terminal.want(true);
        r.dispatch({"only terminal\r"});
        QCOMPARE(r.journal.last(), QStringLiteral("terminal only terminal"));

        r.journal.clear();
        r.log.want(true);
        r.log.whileTaking = [&r] { r.terminal.want(false); };
        r.dispatch({"X\rY\r"});
        QCOMPARE(r.journal, (QStringList{"log X", "log Y"}));
    }

    void noLineAssemblyWhileNoConsumerWantsLines()
    {
        Rx r;
        r.log.want(true);
        r.dispatch({"AB"});
        r.log.want(false);
        r.capture.want(true);
        r.dispatch({"\rCD"}); // the CR neither completes nor empties "AB"; bytes still captured
        QCOMPARE(r.capture.bytes, QByteArray("\rCD"));
        QCOMPARE(r.rx.rxLine(), QByteArray("AB"));
        QVERIFY(r.journal.isEmpty());
        r.log.want(true);
        r.dispatch({"EF\r"});
        QCOMPARE(r.journal, QStringList{"log ABEF"}); // the bytes in between are missing
    }

    void clearLineDropsThePartialLine()
    {
        Rx r;
        r.log.want(true);
        r.dispatch({"lost"});
        r.rx.clearLine();
        r.dispatch({"\rnew\r"});
        QCOMPARE(r.journal, QStringList{"log new"});
    }

    // A failing line consumer: the consumers after it miss the line, the line
    // is consumed, the bytes after it wait in the port for the next
    // notification.
    void aFailingLineConsumerEndsTheNotificationOnly()
    {
        Rx r;
        r.log.want(true);
        r.console.want(true);
        r.terminal.want(true);
        r.console.failsOn = "BAD";
        QVERIFY(r.boardSends("BAD\rNEXT\r"));
        QVERIFY_THROWS_EXCEPTION(KError, r.rx.ComPortRxChar(0));
        QCOMPARE(r.journal, (QStringList{"log BAD", "console BAD"}));
        QCOMPARE(r.rx.rxLine(), QByteArray());
        QCOMPARE(r.port.InputCount(), 5);
        QVERIFY(r.boardSends("X\r"));
        r.rx.ComPortRxChar(0);
        QCOMPARE(r.journal.mid(2), routed({"log", "console", "terminal"}, {"NEXT", "X"}));
        QCOMPARE(r.port.InputCount(), 0);
    }

    // A failing byte consumer: the byte goes no further and is gone.
    void aFailingByteConsumerDropsThatByteOnly()
    {
        Rx r;
        r.capture.want(true);
        r.log.want(true);
        r.capture.failsOn = '!';
        QVERIFY(r.boardSends("A!B\r"));
        QVERIFY_THROWS_EXCEPTION(KError, r.rx.ComPortRxChar(0));
        QCOMPARE(r.rx.rxLine(), QByteArray("A"));
        QCOMPARE(r.port.InputCount(), 2);
        r.rx.ComPortRxChar(0);
        QCOMPARE(r.journal, QStringList{"log AB"});
        QCOMPARE(r.capture.bytes, QByteArray("AB\r"));
    }

    void notificationLightsTheLampAndArmsTheWatchdog()
    {
        Rx r;
        QVERIFY(r.boardSends("x"));
        r.rx.ComPortRxChar(0);
        QVERIFY(r.lamp.Checked());
        QVERIFY(r.watchdog.Enabled());
        QCOMPARE(r.rx.rxActive(), 1);
        QCOMPARE(r.port.InputCount(), 0);
    }

    void watchdogOutsidePauseMode()
    {
        Rx r;
        r.capture.want(true); // capturing, but blocks end at an end byte
        QVERIFY(r.boardSends("x"));
        r.rx.ComPortRxChar(0);
        r.clock.advance(r.watchdog.Interval() - 1);
        QVERIFY(r.lamp.Checked());
        r.clock.advance(1); // the first tick switches it off
        QVERIFY(!r.lamp.Checked());
        QVERIFY(!r.watchdog.Enabled());
        QCOMPARE(r.capture.pauses, 0);
        r.clock.advance(10 * r.watchdog.Interval()); // and nothing ticks any more
        QCOMPARE(r.capture.pauses, 0);
        QVERIFY(r.boardSends("y")); // until data comes again
        r.rx.ComPortRxChar(0);
        QVERIFY(r.lamp.Checked() && r.watchdog.Enabled());
        r.tick();
        QVERIFY(!r.lamp.Checked());
    }

    void watchdogInPauseMode()
    {
        Rx r;
        r.capture.want(true);
        r.capture.pauseMode = true;
        QVERIFY(r.boardSends("burst"));
        r.rx.ComPortRxChar(0);
        r.tick(); // data came since the last tick: clear the mark, go on
        QCOMPARE(r.rx.rxActive(), 0);
        QVERIFY(r.lamp.Checked());
        QCOMPARE(r.capture.pauses, 0);
        QVERIFY(r.boardSends("more"));
        r.rx.ComPortRxChar(0);
        r.tick();
        QCOMPARE(r.capture.pauses, 0);
        r.tick(); // the first tick without data ends the block
        QCOMPARE(r.capture.pauses, 1);
        QVERIFY(!r.lamp.Checked());
        QVERIFY(!r.watchdog.Enabled());
        r.clock.advance(10 * r.watchdog.Interval());
        QCOMPARE(r.capture.pauses, 1); // once
    }
};

QTEST_MAIN(RxDispatcherTest)
#include "test_rx_dispatcher.moc"
