// SPDX-License-Identifier: MIT
// The program's state without a control lives in the parts of the application
// context: a part made inside another starts with what the outer one holds
// (the dialog seam, virtual ports, the port list's source, the clock), and
// what it changes is gone when it ends.

#include <QtTest>

#include "FakeUi.h"
#include "GroundContext.h"
#include "widgets/BusyProgress.h"
#include "store/LineStore.h"
#include "store/LogFile.h"
#include "serial/PortInventory.h"
#include "base/SteppedClock.h"
#include "serial/TComPortN.h"
#include "widgets/SnapshotSave.h"
#include "widgets/TLineViewAccessible.h"
#include "base/TPrecTimer.h"
#include "widgets/UiSeam.h"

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
    // Outlive every test, so that a test can leave them installed.
    SteppedClock leftInstalledClock_;
    FakeUi leftInstalledUi_;

private slots:
    // What a test changes in its context is gone for the next test of the
    // binary: the same test twice, each finding what a new context holds and
    // changing all of it without putting anything back. Any of it kept by
    // the process fails the second run.
    void stateStartsAnewInEachTest_data()
    {
        QTest::addColumn<int>("run");
        QTest::newRow("first") << 1;
        QTest::newRow("second") << 2;
    }
    void stateStartsAnewInEachTest()
    {
        QCoreApplication::processEvents(); // a box the last test left queued would come now
        QVERIFY(leftInstalledUi_.errors.isEmpty());
        GroundContext context;
        SpillPool &pool = context.store.spillPool();
        QCOMPARE(pool.limit(), SpillPool::kDefaultLimit);
        QCOMPARE(pool.bytesInMemory(), 0);
        QVERIFY(&Clock::current() == &Clock::system());
        QCOMPARE(suppressedErrorCount(), 0);
        QVERIFY(!runningUnprompted());
        QVERIFY(&ui() == &qtUiSeam());
        QVERIFY(!context.widgets.progressDisplay());
        QCOMPARE(context.widgets.progressShowAfterMs(), 300);
        QVERIFY(!context.widgets.announcementHook());
        QVERIFY(TComPortN::virtualPortNames().isEmpty());
        QVERIFY(!context.serial.portSource);

        pool.setLimit(ChunkStore::kChunkSize);
        LineStore leftOver(pool); // counts in the pool while the test runs
        leftOver.append(QByteArray(1000, 'x'));
        Clock::install(&leftInstalledClock_);
        leftInstalledClock_.advance(5000);
        setUi(&leftInstalledUi_);
        BusyProgress::setDisplay([](const QString &) {});
        BusyProgress::setShowAfterMs(0);
        TLineViewAccessible::setAnnouncementHook([](QAccessibleEvent *) {});
        TComPortN::registerVirtualPort(QStringLiteral("left over"), {});
        portinventory::setSource(onePort);
        reportError(QStringLiteral("queued when the test ends"));
        reportError(QStringLiteral("counted"));
        QCOMPARE(suppressedErrorCount(), 1);
        context.base.errors().enterUnprompted(); // never left: the mark stays for the rest of this context
        QVERIFY(runningUnprompted());
    }

    void stateEndsWithItsContext()
    {
        FakeUi outerUi;
        GroundContext outer;
        setUi(&outerUi);
        TComPortN::registerVirtualPort(QStringLiteral("outer"), {});
        {
            GroundContext inner;
            QVERIFY(&SerialContext::current() == &inner.serial);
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
        QVERIFY(&SerialContext::current() == &outer.serial);
        QCOMPARE(TComPortN::virtualPortNames(), QStringList{"outer"});
        QVERIFY(&ui() == &outerUi);
        QVERIFY(!SerialContext::current().portSource);
    }

    // The clock behind the timers belongs to a context too: a timer started
    // while it holds a stepped clock ticks on that clock, and once the
    // context has ended the system clock is back.
    void theClockEndsWithItsContext()
    {
        BaseContext outer;
        QVERIFY(&Clock::current() == &Clock::system());
        SteppedClock clock; // outlives the context that holds it
        {
            BaseContext inner;
            Clock::install(&clock);
            {
                BaseContext nested; // starts with the clock it is made in
                QVERIFY(&Clock::current() == &clock);
            }
            QVERIFY(&Clock::current() == &clock);
            int ticks = 0;
            TPrecTimer timer(Clock::current(), QStringLiteral("t"), 100, true);
            QObject::connect(&timer, &TPrecTimer::OnTimer, [&ticks] { ++ticks; });
            timer.setEnabled(true);
            clock.advance(250);
            QCOMPARE(ticks, 2);
        }
        QVERIFY(&Clock::current() == &Clock::system());
    }

    // What lives on works on the parts it was handed, also while another
    // context is the current one: a save made with the outer part shows its
    // progress where the outer part shows progress, and a log file handed a
    // clock that no context holds flushes when that clock says so.
    void aHandedPartIsTheOneUsed()
    {
        GroundContext outer;
        QStringList outerShown, innerShown;
        BusyProgress::setDisplay([&](const QString &text) { outerShown << text; });
        BusyProgress::setShowAfterMs(0);
        SteppedClock clock; // installed in no context
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("rx.txt"));
        {
            GroundContext inner;
            BusyProgress::setDisplay([&](const QString &text) { innerShown << text; });
            BusyProgress::setShowAfterMs(60000);

            QObject owner;
            SnapshotSave::start(outer.widgets, dir.filePath(QStringLiteral("save.txt")), textSnapshot("saved"),
                                &owner);
            QTRY_VERIFY_WITH_TIMEOUT(owner.findChildren<SnapshotSave *>().isEmpty(), 30000);

            TLogFile log(clock);
            log.open(logPath);
            log.line("abc", 3);
            QCOMPARE(QFileInfo(logPath).size(), 0); // held until the flush
            clock.advance(1000);
            QCOMPARE(QFileInfo(logPath).size(), 5);
        }
        const QString saving = BusyProgress::text(QStringLiteral("Speichern"), 5, 5, QStringLiteral("Bytes"));
        QCOMPARE(outerShown, (QStringList{saving, QString()}));
        QVERIFY2(innerShown.isEmpty(), qPrintable(innerShown.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(PlatformContextTest)
#include "test_context_parts.moc"
