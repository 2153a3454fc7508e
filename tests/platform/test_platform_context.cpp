// The program's state without a control lives in a context: a context made
// inside another starts with what the outer one holds (the dialog seam,
// virtual ports, the port list's source), and what it changes is gone when it
// ends.

#include <QtTest>

#include "FakeUi.h"
#include "platform/PlatformContext.h"
#include "platform/SteppedClock.h"
#include "platform/TPrecTimer.h"
#include "platform/PortInventory.h"
#include "platform/TComPortN.h"
#include "platform/UiSeam.h"

namespace {
QList<PortRecord> onePort()
{
    PortRecord r;
    r.portName = QStringLiteral("ttyTEST0");
    r.systemPath = QStringLiteral("/dev/ttyTEST0");
    return {r};
}
} // namespace

class PlatformContextTest : public QObject {
    Q_OBJECT
private slots:
    void stateEndsWithItsContext()
    {
        FakeUi outerUi;
        PlatformContext outer;
        setUi(&outerUi);
        TComPortN::registerVirtualPort(QStringLiteral("outer"), {});
        {
            PlatformContext inner;
            QVERIFY(&PlatformContext::current() == &inner);
            QCOMPARE(TComPortN::virtualPortNames(), QStringList{"outer"});
            QVERIFY(&ui() == &outerUi);
            FakeUi innerUi;
            setUi(&innerUi);
            TComPortN::registerVirtualPort(QStringLiteral("inner"), {});
            portinventory::setSource(onePort);
            QCOMPARE(portinventory::systemPorts().size(), 1);
            QCOMPARE(TComPortN::virtualPortNames(), (QStringList{"inner", "outer"}));
            ui().errorBox(QStringLiteral("c"), QStringLiteral("t"));
            QCOMPARE(innerUi.errors.size(), 1);
        }
        QVERIFY(&PlatformContext::current() == &outer);
        QCOMPARE(TComPortN::virtualPortNames(), QStringList{"outer"});
        QVERIFY(&ui() == &outerUi);
        QVERIFY(!PlatformContext::current().portSource);
    }

    // The clock behind the timers belongs to a context too: a timer started
    // while it holds a stepped clock ticks on that clock, and once the
    // context has ended the system clock is back.
    void theClockEndsWithItsContext()
    {
        PlatformContext outer;
        QVERIFY(&Clock::current() == &Clock::system());
        SteppedClock clock; // outlives the context that holds it
        {
            PlatformContext inner;
            Clock::install(&clock);
            {
                PlatformContext nested; // starts with the clock it is made in
                QVERIFY(&Clock::current() == &clock);
            }
            QVERIFY(&Clock::current() == &clock);
            int ticks = 0;
            TPrecTimer timer(QStringLiteral("t"), 100, true);
            QObject::connect(&timer, &TPrecTimer::OnTimer, [&ticks] { ++ticks; });
            timer.setEnabled(true);
            clock.advance(250);
            QCOMPARE(ticks, 2);
        }
        QVERIFY(&Clock::current() == &Clock::system());
    }
};

QTEST_MAIN(PlatformContextTest)
#include "test_platform_context.moc"
