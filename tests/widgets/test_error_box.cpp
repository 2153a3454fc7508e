// SPDX-License-Identifier: MIT
// The standard error box: its text rule, the guard around handlers, and that
// repeated failures never stack boxes.

#include <QtTest>

#include <optional>

#include "FakeUi.h"
#include "GroundContext.h"
#include "widgets/ErrorBox.h"
#include "base/SteppedClock.h"
#include "base/TPrecTimer.h"

namespace {
// A seam whose error box runs something while it is open, the way a real
// modal box keeps handling ticks and notifications in its own event loop.
class BlockingUi : public FakeUi {
public:
    std::function<void()> whileOpen;
    void errorBox(const QString &caption, const QString &text, const QString &detail) override
    {
        FakeUi::errorBox(caption, text, detail);
        if (auto run = std::exchange(whileOpen, nullptr))
            run();
        QCoreApplication::processEvents();
    }
};

// A user who reads each error box for 300 ms of a stepped clock while the
// program's timers go on ticking behind it; notes when each box came and when
// it was answered.
class ReadingUi : public FakeUi {
public:
    explicit ReadingUi(SteppedClock &clock) : clock_(clock) {}
    QList<qint64> shownAtMs, answeredAtMs;
    void errorBox(const QString &caption, const QString &text, const QString &detail) override
    {
        shownAtMs << clock_.nowMs();
        FakeUi::errorBox(caption, text, detail);
        clock_.advance(300);
        answeredAtMs << clock_.nowMs();
    }

private:
    SteppedClock &clock_;
};
} // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT
    std::optional<GroundContext> context_; // anew for each test
private slots:
    void init() { context_.emplace(); }
    void cleanup() { context_.reset(); } // what a test installed goes with it

    void appendsFullStop_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("word") << "Stream-Schreibfehler" << "Stream-Schreibfehler.";
        QTest::newRow("quote") << "'abc' ist kein gültiger Integerwert" << "'abc' ist kein gültiger Integerwert.";
        QTest::newRow("closing parenthesis") << "failed (win error code: 5)" << "failed (win error code: 5)";
        QTest::newRow("already a full stop") << "Done." << "Done.";
        QTest::newRow("digit") << "code 5" << "code 5.";
        QTest::newRow("empty") << "" << "";
    }
    void appendsFullStop()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(message), shown);
    }

    void showsAfterTheHandlerReturned()
    {
        FakeUi fake;
        setUi(&fake);
        bool boxDuringHandler = false;
        guarded([&] {
            reportError(QStringLiteral("first"));
            boxDuringHandler = !fake.errors.isEmpty();
        });
        QVERIFY(!boxDuringHandler);
        QTRY_COMPARE(fake.errors.size(), 1);
        QCOMPARE(fake.errors[0].caption, QStringLiteral("Kestrel_Terminal"));
        QCOMPARE(fake.errors[0].text, QStringLiteral("first."));
    }

    void guardEndsTheHandlerAndReports()
    {
        FakeUi fake;
        setUi(&fake);
        bool after = false;
        guarded([&] {
            raise(QStringLiteral("boom"));
            after = true;
        });
        QVERIFY(!after);
        guarded([] { throw std::bad_alloc(); });
        QTRY_COMPARE(fake.errors.size(), 1); // the second came while the first was queued
        QCOMPARE(fake.errors[0].text, QStringLiteral("boom."));
    }

    void oneBoxAtATime()
    {
        BlockingUi fake;
        setUi(&fake);
        const int before = suppressedErrorCount();
        fake.whileOpen = [] {
            for (int i = 0; i < 5; ++i) // e.g. one failure per timer tick behind the box
                reportError(QStringLiteral("repeating"));
        };
        reportError(QStringLiteral("repeating"));
        QTRY_COMPARE(fake.errors.size(), 1);
        QTest::qWait(20);
        QCOMPARE(fake.errors.size(), 1);
        QCOMPARE(suppressedErrorCount() - before, 5);
        reportError(QStringLiteral("later"));
        QTRY_COMPARE(fake.errors.size(), 2);
        QCOMPARE(fake.errors[1].text, QStringLiteral("later."));
    }

    // After "OK" the failure just answered is held back for a second when it
    // comes again from a tick or a notification, and counted; anything else
    // gets its box.
    void answeredFailureHeldBackWhenRepeatedUnprompted_data()
    {
        QTest::addColumn<bool>("unprompted");
        QTest::addColumn<bool>("sameText");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("shown");
        QTest::newRow("tick repeats it at once") << true << true << 0 << false;
        QTest::newRow("tick repeats it within the second") << true << true << kRepeatHoldBackMs - 1 << false;
        QTest::newRow("tick repeats it after the second") << true << true << kRepeatHoldBackMs << true;
        QTest::newRow("tick brings another failure") << true << false << 0 << true;
        QTest::newRow("the user's click repeats it") << false << true << 0 << true;
    }
    void answeredFailureHeldBackWhenRepeatedUnprompted()
    {
        QFETCH(bool, unprompted);
        QFETCH(bool, sameText);
        QFETCH(int, afterMs);
        QFETCH(bool, shown);
        SteppedClock clock;
        Clock::install(&clock);
        FakeUi fake;
        setUi(&fake);
        const QString failure = QString::fromLatin1(QTest::currentDataTag());
        reportError(failure);
        QTRY_COMPARE(fake.errorsAnswered, 1);
        clock.advance(afterMs);
        const int suppressed = suppressedErrorCount();
        {
            std::optional<UnpromptedScope> tick;
            if (unprompted)
                tick.emplace();
            reportError(sameText ? failure : failure + QStringLiteral(" (other)"));
        }
        if (shown) {
            QTRY_COMPARE(fake.errors.size(), 2);
            QCOMPARE(suppressedErrorCount(), suppressed);
        } else {
            QTest::qWait(20);
            QCOMPARE(fake.errors.size(), 1);
            QCOMPARE(suppressedErrorCount(), suppressed + 1);
        }
    }

    // A failing periodic timer: one box, held back for a second after "OK"
    // however often it ticks, then the next box. The second counts from the
    // answer, not from when the box came.
    void failingTickGivesTheUserASecond()
    {
        SteppedClock clock;
        Clock::install(&clock);
        ReadingUi reading(clock);
        setUi(&reading);
        TPrecTimer timer(Clock::current(), QStringLiteral("Timer"), 10, true);
        QObject::connect(&timer, &TPrecTimer::OnTimer, [] { guarded([] { raise(QStringLiteral("tick fails")); }); });
        timer.setEnabled(true);
        for (int ms = 0; reading.errors.size() < 2 && ms < 5000; ms += 10) {
            clock.advance(10);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
        }
        timer.setEnabled(false);
        QCOMPARE(reading.errors.size(), 2);
        const qint64 heldMs = reading.shownAtMs[1] - reading.answeredAtMs[0];
        QVERIFY2(heldMs >= kRepeatHoldBackMs && heldMs <= kRepeatHoldBackMs + 10,
                 qPrintable(QStringLiteral("the second box came %1 ms after the first was answered").arg(heldMs)));
    }
};

QTEST_MAIN(ErrorBoxTest)
#include "test_error_box.moc"
