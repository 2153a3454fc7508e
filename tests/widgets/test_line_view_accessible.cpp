// SPDX-License-Identifier: MIT
// What a screen reader reads from the logs through Qt's accessibility
// interfaces: a list of rows with their texts, the selection a user makes,
// and the announcement of each change of the selection.

#include <QtTest>

#include <optional>

#include <QAccessible>

#include "Announcements.h"
#include "GroundContext.h"
#include "widgets/TLineViewAccessible.h"
#include "widgets/TLogView.h"

namespace {
void clickRow(TLineView &view, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect rect = view.rowRect(row);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers, rect.center());
}

void showActive(QWidget &w)
{
    w.resize(400, 300);
    w.show();
    w.activateWindow();
}

// A shown log of "line 0" .. "line <n-1>" with the focus, and its interface.
struct FocusedLog {
    TLogView log;
    QAccessibleInterface *iface = nullptr;
    FocusedLog(const QString &name, int n) : log(name)
    {
        for (int i = 0; i < n; ++i)
            log.appendLine(QStringLiteral("line %1").arg(i));
        showActive(log);
    }
    bool ready()
    {
        if (!QTest::qWaitForWindowActive(&log))
            return false;
        log.flush();
        log.setFocus();
        iface = QAccessible::queryAccessibleInterface(&log);
        return iface != nullptr;
    }
};
} // namespace

class LineViewAccessibleTest : public QObject {
    Q_OBJECT
    std::optional<GroundContext> context_; // anew for each test

private slots:
    void init()
    {
        context_.emplace();
        recordAnnouncements();
    }
    void cleanup() { context_.reset(); }

    void aLogIsAListOfItsRows()
    {
        TLogView log(QStringLiteral("Memo_RX"));
        const QStringList lines = {"ADC_RD_A00=0100", "", "GPIO_RD_A00=1", QString::fromLatin1("Gr\xFC\xDF" "e")};
        for (const QString &line : lines)
            log.appendLine(line);
        log.appendTimeStamp(3723004);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&log);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Memo_RX"));
        QCOMPARE(iface->childCount(), 5);
        QCOMPARE(rowTexts(iface), lines + QStringList{"01:02:03.004"});
        QAccessibleInterface *row = iface->child(2);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->parent(), iface);
        QCOMPARE(iface->indexOfChild(row), 2);
        QCOMPARE(iface->child(2), row); // made once, then kept
        QCOMPARE(iface->tableInterface()->cellAt(2, 0), row);
        QVERIFY(!iface->child(5));

        // Rows appended later are there at once; a cleared log has none,
        // and the items read before are no longer valid.
        log.appendLine(QStringLiteral("OK"));
        QCOMPARE(iface->childCount(), 6);
        QCOMPARE(iface->child(5)->text(QAccessible::Name), QStringLiteral("OK"));
        log.clear();
        QCOMPARE(iface->childCount(), 0);
        QVERIFY(!row->isValid());
        log.appendLine(QStringLiteral("new"));
        QCOMPARE(rowTexts(iface), QStringList{"new"});
    }

    void theUsersSelectionIsReadAndAnnounced()
    {
        FocusedLog f(QStringLiteral("Memo_TX"), 1000);
        QVERIFY(f.ready());
        TLogView &log = f.log;
        QAccessibleInterface *iface = f.iface;
        const int first = log.firstVisibleRow();
        QCOMPARE(iface->childCount(), 1000);
        QVERIFY(iface->child(first)->rect().isValid()); // in sight
        QVERIFY(iface->child(0)->state().offscreen);

        clickRow(log, first + 2);
        QAccessibleInterface *row = iface->child(first + 2);
        QVERIFY(row->state().selected);
        QVERIFY(row->state().focused);
        QCOMPARE(iface->focusChild(), row);
        QCOMPARE(iface->tableInterface()->selectedRows(), QList<int>{first + 2});
        QCOMPARE(announced(QAccessible::Selection).size(), 1);
        QCOMPARE(announced(QAccessible::Selection).first().child, first + 2);
        QCOMPARE(announced(QAccessible::Selection).first().text, QStringLiteral("line %1").arg(first + 2));
        QCOMPARE(announced(QAccessible::Focus).size(), 1);
        QCOMPARE(announced(QAccessible::Focus).first().text, QStringLiteral("line %1").arg(first + 2));

        // Shift+click extends the selection; the row clicked is announced.
        announcements.clear();
        clickRow(log, first + 5, Qt::ShiftModifier);
        QCOMPARE(iface->tableInterface()->selectedRows(), (QList<int>{first + 2, first + 3, first + 4, first + 5}));
        QCOMPARE(iface->tableInterface()->selectedRowCount(), 4);
        QVERIFY(iface->child(first + 4)->state().selected);
        QVERIFY(!iface->child(first + 6)->state().selected);
        QCOMPARE(announced(QAccessible::Selection).size(), 1);
        QCOMPARE(announced(QAccessible::Selection).first().child, first + 5);

        // The same row again changes nothing and announces nothing.
        announcements.clear();
        clickRow(log, first + 5, Qt::ShiftModifier);
        QVERIFY(announcements.isEmpty());

        // A click elsewhere moves the selection to that row alone.
        announcements.clear();
        clickRow(log, first);
        QCOMPARE(iface->tableInterface()->selectedRows(), QList<int>{first});
        QCOMPARE(announced(QAccessible::Selection).size(), 1);
        QCOMPARE(announced(QAccessible::Selection).first().text, QStringLiteral("line %1").arg(first));

        // The reader unselects the row: the row that lost the selection is announced.
        announcements.clear();
        QVERIFY(!iface->tableInterface()->unselectRow(first + 1)); // not selected: nothing changes
        QVERIFY(announcements.isEmpty());
        QVERIFY(iface->tableInterface()->unselectRow(first));
        QCOMPARE(iface->tableInterface()->selectedRowCount(), 0);
        QVERIFY(!iface->child(first)->state().selected);
        QCOMPARE(announced(QAccessible::SelectionRemove).size(), 1);
        QCOMPARE(announced(QAccessible::SelectionRemove).first().child, first);
        QCOMPARE(announced(QAccessible::SelectionRemove).first().text, QStringLiteral("line %1").arg(first));
        clickRow(log, first);

        // Clearing the log takes the rows and the selection away, and says so.
        announcements.clear();
        log.clear();
        QCOMPARE(announced(QAccessible::TableModelChanged).size(), 1);
        QCOMPARE(iface->tableInterface()->selectedRowCount(), 0);
    }

    // With a row selected the arrow keys walk the rows, and each step is
    // announced; Shift+arrow extends the selection.
    void theArrowKeysMoveTheSelectedRow()
    {
        FocusedLog f(QStringLiteral("Memo_RX"), 100);
        QVERIFY(f.ready());
        TLogView &log = f.log;
        QAccessibleInterface *iface = f.iface;
        const int first = log.firstVisibleRow();
        clickRow(log, first + 1);
        announcements.clear();
        QTest::keyClick(&log, Qt::Key_Up);
        QCOMPARE(iface->tableInterface()->selectedRows(), QList<int>{first});
        QCOMPARE(announced(QAccessible::Focus).last().text, QStringLiteral("line %1").arg(first));
        QTest::keyClick(&log, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&log, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(iface->tableInterface()->selectedRows(), (QList<int>{first, first + 1, first + 2}));
        QCOMPARE(announced(QAccessible::Selection).last().text, QStringLiteral("line %1").arg(first + 2));

        // At the last row it stays there; the row walked to is kept in sight.
        QTest::keyClick(&log, Qt::Key_End);
        clickRow(log, 99);
        QTest::keyClick(&log, Qt::Key_Down);
        QCOMPARE(iface->tableInterface()->selectedRows(), QList<int>{99});
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(&log, Qt::Key_Up);
        QCOMPARE(iface->tableInterface()->selectedRows(), QList<int>{49});
        QVERIFY(!log.rowRect(49).isEmpty());
    }

    // A reader asks for the row under a point (where the mouse or its review
    // cursor is): the row drawn there, wherever the log is scrolled to.
    void theRowAtAPointIsTheRowDrawnThere()
    {
        FocusedLog f(QStringLiteral("Memo_RX"), 1000);
        QVERIFY(f.ready());
        TLogView &log = f.log;
        QAccessibleInterface *iface = f.iface;
        auto rowUnder = [&](int row) {
            const QPoint global = log.viewport()->mapToGlobal(log.rowRect(row).center());
            QAccessibleInterface *child = iface->childAt(global.x(), global.y());
            return child ? child->text(QAccessible::Name) : QStringLiteral("<none>");
        };
        const int atEnd = log.firstVisibleRow(); // a log shows its end
        QVERIFY(atEnd > 0);
        QCOMPARE(rowUnder(atEnd + 3), QStringLiteral("line %1").arg(atEnd + 3));
        QTest::keyClick(&log, Qt::Key_Home);
        QCOMPARE(log.firstVisibleRow(), 0);
        QCOMPARE(rowUnder(2), QStringLiteral("line 2"));
        QTest::keyClick(&log, Qt::Key_PageDown);
        const int paged = log.firstVisibleRow();
        QVERIFY(paged > 0 && paged < atEnd);
        QCOMPARE(rowUnder(paged + 1), QStringLiteral("line %1").arg(paged + 1));
        const QPoint outside = log.viewport()->mapToGlobal(QPoint(-5, 5));
        QVERIFY(!iface->childAt(outside.x(), outside.y()));
    }

    // A million rows selected at once: the reader gets their number, and a
    // list of bounded length.
    void selectingAllOfALongLogStaysCheap()
    {
        TLogView log(QStringLiteral("Memo_RX"));
        for (int i = 0; i < 1000000; ++i)
            log.appendLatin1("x");
        showActive(log);
        QVERIFY(QTest::qWaitForWindowActive(&log));
        QTest::keySequence(&log, QKeySequence::SelectAll);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&log);
        QCOMPARE(iface->tableInterface()->selectedRowCount(), 1000000);
        QVERIFY(iface->tableInterface()->selectedRows().size() <= 1000);
        QVERIFY(iface->tableInterface()->isRowSelected(999999));
    }

    // The find bar is reachable below the rows while it is open.
    void theOpenFindBarFollowsTheRows()
    {
        TLogView log(QStringLiteral("SPS_RX"));
        log.appendLine(QStringLiteral("SPS_AKTIV"));
        showActive(log);
        QVERIFY(QTest::qWaitForWindowActive(&log));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&log);
        QCOMPARE(iface->childCount(), 1);
        QTest::keyClick(&log, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(iface->childCount(), 2);
        QAccessibleInterface *bar = iface->child(1);
        QVERIFY(bar && bar->object());
        QCOMPARE(bar->object()->objectName(), QStringLiteral("SPS_RX_FindBar"));
        QCOMPARE(iface->indexOfChild(bar), 1);
    }
};

QTEST_MAIN(LineViewAccessibleTest)
#include "test_line_view_accessible.moc"
