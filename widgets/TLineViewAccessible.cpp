// SPDX-License-Identifier: MIT
#include "widgets/TLineViewAccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <climits>

#include "base/Errors.h"
#include "widgets/TFindBar.h"
#include "widgets/TLineView.h"
#include "widgets/WidgetsContext.h"

namespace {

// Lists of selected rows handed to a reader are bounded: "select all" on a
// log of millions of rows must not build millions of items.
constexpr int kMaxListedSelection = 1000;

// A reader's interface counts rows in an int: the rows past its range are
// not offered.
int sourceRows(const TLineView *view)
{
    // The cap of INT_MAX - 1 leaves room for one more child: with the find bar shown, childCount()
    // reaches INT_MAX at most and does not overflow. A missing view or source counts as no rows.
    return view && view->source() ? int(qMin(view->source()->rowCount(), qint64(INT_MAX - 1))) : 0;
}

// Gives -1 for a row past the int range, which row() answers with null. A negative row passes
// through unchanged, so "no current row" stays negative.
int asIndex(qint64 row) { return row <= INT_MAX - 1 ? int(row) : -1; }

// Both ends are inclusive. The test for row >= 0 matters because selectionFirst() and
// selectionLast() are both -1 without a selection, and row -1 would then pass as selected.
bool rowSelected(const TLineView *view, qint64 row)
{
    return view && row >= 0 && view->selectionFirst() <= row && row <= view->selectionLast();
}

// One row as a list item and, at the same time, as a table cell. It holds no text, just the view,
// the row number and the reset count, and asks the view afresh on each call.
// LineViewAccessible::row() makes it and dropRows() deletes it.
class LineRowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    LineRowAccessible(TLineView *view, int row) : view_(view), row_(row), resets_(view->resetCount()) {}

    bool isValid() const override
    {
        // A reader may keep an item longer than its row exists. The item is dead once the view is
        // destroyed (the QPointer is null), the source was reset, or the row number lies past the
        // present end.
        return view_ && view_->resetCount() == resets_ && row_ < sourceRows(view_);
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    // Qt hands out the interface it has cached for the view, so the pointer can be compared with
    // the list itself, as indexOfChild() does.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        // The validity check comes before the read because it also bounds row_ by the source's
        // present row count.
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return {};
        QString row; // a row read back from the spill file can fail: the error box says so
        guarded([&] { row = view_->source()->rowText(row_); });
        return row;
    }
    void setText(QAccessible::Text, const QString &) override {} // read-only
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect inView = view_->rowRect(row_);
        if (inView.isEmpty())
            return {};
        // rowRect() is in viewport coordinates, while readers expect screen coordinates.
        return QRect(view_->viewport()->mapToGlobal(inView.topLeft()), inView.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.readOnly = true;
        s.selected = rowSelected(view_, row_);
        s.focused = view_->hasFocus() && view_->currentRow() == row_;
        if (view_->rowRect(row_).isEmpty())
            s.offscreen = s.invisible = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast is needed before the pointer becomes a void pointer: with two base classes, the
        // cell part sits at another address than the object itself.
        return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    // As the cell of a table of one column.
    bool isSelected() const override { return rowSelected(view_, row_); }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QPointer<TLineView> view_;
    int row_;
    quint32 resets_; // the source the row belongs to
};

// The view as a list whose children are the rows, followed by the find bar. The table functions
// offer the same row items as cells of column 0, so both ways of reading share the cache in rows_.
class LineViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit LineViewAccessible(TLineView *view) : QAccessibleWidget(view, QAccessible::List) {}
    // The row items are registered with Qt and would outlive this object if they were not deleted
    // here.
    ~LineViewAccessible() override { dropRows(); }

    TLineView *view() const { return static_cast<TLineView *>(widget()); }

    QAccessibleInterface *row(int index) const
    {
        // The cache is checked on each request, not just on a ModelReset event, because
        // announceReset() sends none while nobody listens. Without this, an item of the old source
        // would be returned for the same index.
        if (resets_ != view()->resetCount()) {
            dropRows();
            resets_ = view()->resetCount();
        }
        if (index < 0 || index >= sourceRows(view()))
            return nullptr;
        if (const auto it = rows_.constFind(index); it != rows_.constEnd())
            return QAccessible::accessibleInterface(*it);
        auto *item = new LineRowAccessible(view(), index);
        // Registering hands the item to Qt's cache, which owns it from then on; rows_ keeps the
        // id, and the item must be deleted through that id.
        rows_.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    // Children: the rows, then the find bar while it is shown.
    QWidget *shownFindBar() const
    {
        TFindBar *bar = view()->findBar();
        return bar && !bar->isHidden() ? bar : nullptr;
    }
    int childCount() const override { return sourceRows(view()) + (shownFindBar() ? 1 : 0); }
    QAccessibleInterface *child(int index) const override
    {
        const int rows = sourceRows(view());
        if (index < rows)
            return row(index);
        QWidget *bar = shownFindBar();
        // The bar's index is the row count: with 5 rows, children 0 to 4 are rows and 5 is the
        // bar. Its index therefore moves as rows are appended.
        return index == rows && bar ? QAccessible::queryAccessibleInterface(bar) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // Row items return null from object(), so they cannot match the bar here.
        if (QWidget *bar = shownFindBar(); bar && child->object() == bar)
            return sourceRows(view());
        if (child->role() != QAccessible::ListItem || child->parent() != this)
            return -1;
        // The const_cast is there because tableCellInterface() is not a const function; nothing is
        // changed through it.
        auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        return cell ? cell->rowIndex() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QWidget *viewport = view()->viewport();
        const QPoint at = viewport->mapFromGlobal(QPoint(x, y));
        // The bar is tested before the rows so that it wins where it covers them. Its geometry is
        // compared in the view's coordinates, not the viewport's.
        if (QWidget *bar = shownFindBar(); bar && bar->geometry().contains(view()->mapFromGlobal(QPoint(x, y))))
            return QAccessible::queryAccessibleInterface(bar);
        if (!viewport->rect().contains(at))
            return nullptr;
        // With first visible row 100, a row height of 16 and y = 40, this gives 100 + 2 = row 102.
        // A point below the last row gives an index past the end, for which row() returns null.
        return row(asIndex(view()->firstVisibleRow() + at.y() / view()->rowHeight()));
    }
    QAccessibleInterface *focusChild() const override
    {
        // While the view itself has the focus, its current row is reported as the focused child.
        // Otherwise the focus may be in a child widget such as the find bar, which the base class
        // looks up.
        if (view()->hasFocus())
            return view()->currentRow() >= 0 ? row(asIndex(view()->currentRow())) : nullptr;
        return QAccessibleWidget::focusChild();
    }
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = view()->objectName();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiSelectable = s.extSelectable = true;
        s.readOnly = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // As a table of one column.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int r, int column) const override { return column == 0 ? row(r) : nullptr; }
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        for (int r : selectedRows())
            cells.append(row(r));
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override
    {
        // Both ends count: rows 3 to 7 give 7 - 3 + 1 = 5. The sum is made in 64 bits and capped
        // before it is narrowed to int.
        return view()->selectionFirst() < 0
                   ? 0
                   : int(qMin(view()->selectionLast() - view()->selectionFirst() + 1, qint64(INT_MAX)));
    }
    int columnCount() const override { return 1; }
    int rowCount() const override { return sourceRows(view()); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const qint64 first = view()->selectionFirst();
        if (first < 0)
            return rows;
        // Lists at most kMaxListedSelection rows from the start of the selection: one starting at
        // row 10 ends at row 1009 at the latest. selectedRowCount() is not bound by this limit.
        const qint64 last = qMin(view()->selectionLast(), first + kMaxListedSelection - 1);
        // The asIndex() test ends the loop at the first row an int index cannot express.
        for (qint64 r = first; r <= last && asIndex(r) >= 0; ++r)
            rows.append(int(r));
        return rows;
    }
    // The test for rowCount() > 0 keeps an empty view from counting as selected, since 0 selected
    // rows would equal 0 rows.
    bool isColumnSelected(int column) const override { return column == 0 && selectedRowCount() == rowCount() && rowCount() > 0; }
    bool isRowSelected(int r) const override { return rowSelected(view(), r); }
    bool selectRow(int r) override
    {
        if (r < 0 || r >= rowCount())
            return false;
        // Replaces the present selection with this one row instead of adding to it.
        view()->selectRows(r, r);
        view()->ensureRowVisible(r);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int r) override
    {
        if (!rowSelected(view(), r))
            return false;
        // The selection is a single range from anchor to current row, so one row cannot be taken
        // out of it: with 3 to 7 selected, unselecting 5 clears all five.
        view()->clearSelection();
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
            dropRows();
    }

private:
    void dropRows() const
    {
        // Deleting by id destroys the item and removes it from Qt's cache, so pointers handed out
        // by row() are invalid afterwards.
        for (QAccessible::Id id : std::as_const(rows_))
            QAccessible::deleteAccessibleInterface(id);
        rows_.clear();
    }

    // Row number to the id of its registered item. Mutable because items are made inside const
    // queries such as child().
    mutable QHash<int, QAccessible::Id> rows_;
    // The view's reset count for which the items in rows_ were made.
    mutable quint32 resets_ = 0;
};

// Qt asks with the object's class name and then with those of its base classes, so a subclass such
// as TLogView gets null for its own name and is served when "TLineView" comes up.
QAccessibleInterface *lineViewFactory(const QString &className, QObject *object)
{
    if (className != QLatin1String("TLineView"))
        return nullptr;
    auto *view = qobject_cast<TLineView *>(object);
    return view ? new LineViewAccessible(view) : nullptr;
}

} // namespace

void TLineViewAccessible::install()
{
    // The initializer of a function's static runs once, however often install() is called. The
    // comma expression supplies a value because installFactory() returns none.
    static const bool installed = (QAccessible::installFactory(lineViewFactory), true);
    (void)installed;
}

namespace {
TLineViewAccessible::AnnouncementHook announcementHook() { return WidgetsContext::current().announcementHook(); }

// A hook counts as a listener too, so events are built for it even while Qt's accessibility is
// inactive.
bool listening() { return QAccessible::isActive() || announcementHook(); }

// The hook sees the event before Qt does. The event lives on the caller's stack, so a hook must
// not keep the pointer.
void send(QAccessibleEvent &event)
{
    if (TLineViewAccessible::AnnouncementHook hook = announcementHook())
        hook(&event);
    QAccessible::updateAccessibility(&event);
}

void announce(TLineView *view, QAccessible::Event type, int row)
{
    QAccessibleEvent event(view, type);
    // A row's number is also its child index, because the rows come before the find bar among the
    // children.
    event.setChild(row);
    send(event);
}
} // namespace

void TLineViewAccessible::setAnnouncementHook(AnnouncementHook hook)
{
    WidgetsContext::current().setAnnouncementHook(hook);
}

void TLineViewAccessible::announceSelection(TLineView *view, qint64 previousRow)
{
    if (!listening())
        return; // nobody listens: not even the row's item is made
    const int current = asIndex(view->currentRow());
    if (current < 0) {
        // Without a current row there is just the loss of the old one to report, and that only if
        // the source still has such a row.
        if (previousRow >= 0 && previousRow < sourceRows(view))
            announce(view, QAccessible::SelectionRemove, int(previousRow));
        return;
    }
    // Focus goes out before Selection, and only when the view has the keyboard focus, so a
    // selection changed from elsewhere does not claim it.
    if (view->hasFocus())
        announce(view, QAccessible::Focus, current);
    announce(view, QAccessible::Selection, current);
}

void TLineViewAccessible::announceReset(TLineView *view)
{
    if (!listening())
        return;
    // This event names no row; when Qt passes it on to the view's table interface, modelChange()
    // drops the cached items.
    QAccessibleTableModelChangeEvent event(view, QAccessibleTableModelChangeEvent::ModelReset);
    send(event);
}
