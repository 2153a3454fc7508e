// SPDX-License-Identifier: MIT
// Finding text in a log of a million rows as a user does it: Ctrl+F, typing,
// Return and Shift+Return, the wrap at either end, no match, Escape back to
// the view and Ctrl+F again.

#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>

#include "GroundContext.h"
#include "widgets/TFindBar.h"
#include "base/SteppedClock.h"
#include "widgets/TLogView.h"

namespace {
constexpr int kRows = 1000000;
const int kMarkers[] = {10, 500000, 999990};

// A shown, active log of a million rows with "Marker <row>" at three rows.
struct MillionRowLog {
    GroundContext context;
    TLogView log{QStringLiteral("Memo_RX")};
    MillionRowLog()
    {
        int next = 0;
        for (int row = 0; row < kRows; ++row) {
            if (next < 3 && row == kMarkers[next]) {
                log.appendLatin1("Marker " + QByteArray::number(row));
                ++next;
            } else {
                log.appendLatin1("ADC_RD_A00=" + QByteArray::number(row % 4096));
            }
        }
        log.resize(500, 300);
        log.show();
        log.activateWindow();
        log.flush();
    }
    bool ready() { return QTest::qWaitForWindowActive(&log); }
    void ctrlF(QWidget *target) { QTest::keyClick(target, Qt::Key_F, Qt::ControlModifier); }
    TFindBar *bar() const { return log.findBar(); }
    QLineEdit *field() const { return bar()->field(); }
    QString status() const { return bar()->status()->text(); }
    // Types the text into the open field, as a user would.
    void type(const QString &text) { QTest::keyClicks(field(), text, Qt::NoModifier, 5); }
    void next() { QTest::keyClick(field(), Qt::Key_Return); }
    void previous() { QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier); }
};

// Waits for the search to end; true when it selected exactly that row and
// shows it.
#define QTRY_SELECTED(f, row)                                                                                      \
    do {                                                                                                           \
        QTRY_VERIFY_WITH_TIMEOUT(!(f).bar()->searching(), 20000);                                                  \
        QCOMPARE((f).log.selectionFirst(), row);                                                                   \
        QCOMPARE((f).log.selectionLast(), row);                                                                    \
        QVERIFY(!(f).log.rowRect(row).isEmpty());                                                                  \
    } while (false)
} // namespace

class FindBarTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlFOpensTheFieldWithTheFocus()
    {
        MillionRowLog f;
        QVERIFY(f.ready());
        QVERIFY(!f.bar());
        f.ctrlF(&f.log);
        QVERIFY(f.bar() && f.bar()->isVisible());
        QCOMPARE(f.field()->objectName(), QStringLiteral("Memo_RX_Find"));
        QTRY_VERIFY(f.field()->hasFocus());
        // The bar sits below the rows, not over them.
        QVERIFY(f.bar()->geometry().top() >= f.log.viewport()->geometry().bottom());
    }

    void returnFindsTheNextRowsAndWraps()
    {
        MillionRowLog f;
        QVERIFY(f.ready());
        f.ctrlF(&f.log);
        f.type(QStringLiteral("marker"));
        f.next(); // no row selected: from the top
        QTRY_SELECTED(f, 10);
        QCOMPARE(f.status(), QString());
        f.next();
        QTRY_SELECTED(f, 500000);
        f.next();
        QTRY_SELECTED(f, 999990);
        QCOMPARE(f.status(), QString());
        f.next(); // past the end: on from the top, and it says so
        QTRY_SELECTED(f, 10);
        QCOMPARE(f.status(), TFindBar::wrappedForwardText());
        f.next();
        QTRY_SELECTED(f, 500000);
        QCOMPARE(f.status(), QString());
    }

    void shiftReturnFindsThePreviousRowsAndWraps()
    {
        MillionRowLog f;
        QVERIFY(f.ready());
        f.ctrlF(&f.log);
        f.type(QStringLiteral("MARKER 5"));
        f.previous(); // no row selected: from the bottom
        QTRY_SELECTED(f, 500000);
        QCOMPARE(f.status(), QString());
        f.previous(); // the only match, found again after passing the top
        QTRY_SELECTED(f, 500000);
        QCOMPARE(f.status(), TFindBar::wrappedBackwardText());

        f.field()->clear();
        f.type(QStringLiteral("marker"));
        f.previous();
        QTRY_SELECTED(f, 10);
        f.previous();
        QTRY_SELECTED(f, 999990);
        QCOMPARE(f.status(), TFindBar::wrappedBackwardText());
    }

    // The search runs in steps: the window goes on answering meanwhile, and
    // a text that is nowhere says so and leaves the selection alone.
    void nothingFoundLeavesTheSelection()
    {
        MillionRowLog f;
        QVERIFY(f.ready());
        f.ctrlF(&f.log);
        f.type(QStringLiteral("nowhere"));
        f.next();
        QVERIFY(f.bar()->searching()); // a million rows take more than one step
        QCOMPARE(f.status(), TFindBar::searchingText());
        QTRY_COMPARE_WITH_TIMEOUT(f.status(), TFindBar::notFoundText(), 20000);
        QVERIFY(!f.log.hasSelection());

        f.field()->clear();
        f.type(QStringLiteral("Marker 500000"));
        f.next();
        QTRY_SELECTED(f, 500000);
        f.type(QStringLiteral("1"));
        f.next();
        QTRY_COMPARE_WITH_TIMEOUT(f.status(), TFindBar::notFoundText(), 20000);
        QCOMPARE(f.log.selectionFirst(), 500000);
    }

    void escapeGivesTheFocusBackSoThatCtrlCCopiesTheRow()
    {
        MillionRowLog f;
        QVERIFY(f.ready());
        f.ctrlF(&f.log);
        f.type(QStringLiteral("marker 9"));
        f.next();
        QTRY_SELECTED(f, 999990);
        QTest::keyClick(f.field(), Qt::Key_Escape);
        QVERIFY(f.bar()->isHidden());
        QTRY_VERIFY(f.log.hasFocus());
        QTest::keySequence(&f.log, QKeySequence::Copy);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Marker 999990"));
    }

    void ctrlFAgainKeepsTheText()
    {
        MillionRowLog f;
        QVERIFY(f.ready());
        f.ctrlF(&f.log);
        f.type(QStringLiteral("marker"));
        f.next();
        QTRY_SELECTED(f, 10);
        QTest::keyClick(f.field(), Qt::Key_Escape);
        QTRY_VERIFY(f.log.hasFocus());
        f.ctrlF(&f.log); // again, from the view
        QTRY_VERIFY(f.field()->hasFocus());
        QCOMPARE(f.field()->text(), QStringLiteral("marker"));
        f.next(); // goes on from the selected row
        QTRY_SELECTED(f, 500000);
        f.ctrlF(f.field()); // and from within the field
        QVERIFY(f.field()->hasFocus());
        QCOMPARE(f.field()->text(), QStringLiteral("marker"));
    }

    // The context menu offers the same: its entry opens the bar.
    void theContextMenuOpensTheBar()
    {
        MillionRowLog f;
        QVERIFY(f.ready());
        bool picked = false;
        QTimer::singleShot(50, &f.log, [&picked] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                if (action->text().startsWith(QStringLiteral("Suchen…"))) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    picked = true;
                    return;
                }
            menu->close();
        });
        const QPoint at = f.log.viewport()->rect().center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, f.log.viewport()->mapToGlobal(at));
        QApplication::sendEvent(f.log.viewport(), &click); // returns when the menu is closed
        QVERIFY(picked);
        QVERIFY(f.bar() && f.bar()->isVisible());
        QTRY_VERIFY(f.field()->hasFocus());
    }

    void clearingTheLogEndsARunningSearch()
    {
        MillionRowLog f;
        QVERIFY(f.ready());
        f.ctrlF(&f.log);
        f.type(QStringLiteral("nowhere"));
        f.next();
        QVERIFY(f.bar()->searching());
        QCOMPARE(f.status(), TFindBar::searchingText());
        f.log.clear();
        QVERIFY(!f.bar()->searching());
        QCOMPARE(f.status(), QString()); // no "Suche …" for ever
        f.log.appendLine(QStringLiteral("nowhere else"));
        f.next();
        QTRY_VERIFY(!f.bar()->searching());
        QCOMPARE(f.log.selectionFirst(), 0);
    }

    // The steps of a long search come at the pace of the installed clock's
    // frames: while they are held, the search waits between its steps
    // however long the event loop runs, and goes on when they go on.
    void theStepsFollowTheInstalledClock()
    {
        MillionRowLog f;
        SteppedClock clock(SteppedClock::Frames::Held);
        Clock::install(&clock);
        QVERIFY(f.ready());
        f.ctrlF(&f.log);
        f.type(QStringLiteral("marker 999990"));
        f.next();
        QVERIFY(f.bar()->searching());
        QTest::qWait(50);
        QVERIFY(f.bar()->searching());
        QCOMPARE(f.bar()->status()->text(), TFindBar::searchingText());
        clock.advance(0); // the frames go on: step after step to the end
        QVERIFY(!f.bar()->searching());
        clock.advance(FrameThrottle::kFrameMs); // the view's frame
        QTRY_SELECTED(f, 999990);
    }
};

QTEST_MAIN(FindBarTest)
#include "test_find_bar.moc"
