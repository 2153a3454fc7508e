// SPDX-License-Identifier: MIT
#include "platform/TLineView.h"

#include <QAccessible>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>

#include "platform/ErrorBox.h"
#include "platform/TFindBar.h"
#include "platform/TLineViewAccessible.h"

namespace {
constexpr int kMargin = 3;
// Copying is bounded so that "select all" on a huge log cannot freeze the window.
constexpr int kMaxCopyRows = 1000000;
} // namespace

TLineView::TLineView(const QString &name, QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(name);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    frame_ = new FrameThrottle([this] { publish(); }, this);
    updateMetrics();
    TLineViewAccessible::install();
}

void TLineView::setSource(const TLineSource *source)
{
    source_ = source;
    sourceReset();
}

// The wish to follow the end is kept until publish() has carried it out, so a later call with
// false in the same frame does not cancel it.
void TLineView::rowsChanged(bool followEnd)
{
    follow_ = follow_ || followEnd;
    frame_->request();
}

void TLineView::sourceReset()
{
    ++resets_;
    if (findBar_)
        findBar_->cancelSearch();
    // Cleared before the announcement, so that a listener asking for the selection does not get
    // rows of the old content.
    anchor_ = current_ = -1; // the rows went away, and the selection with them
    TLineViewAccessible::announceReset(this);
    // The bars and the repaint are brought up to date right here, so a pending frame has nothing
    // left to do.
    frame_->cancel();
    updateScrollBars();
    viewport()->update();
}

void TLineView::flush() { publish(); }

void TLineView::publish()
{
    frame_->cancel();
    // follow_ stays set on this path, so the publish() from showEvent() still scrolls to the end
    // if that was asked for while hidden.
    if (!isVisible()) { // nothing to draw: catch up when shown
        stale_ = true;
        return;
    }
    stale_ = false;
    updateScrollBars();
    if (follow_)
        scrollToEnd();
    follow_ = false;
    viewport()->update();
}

void TLineView::updateMetrics()
{
    const QFontMetrics fm(font());
    rowHeight_ = fm.height() + 1;
    // At least 1, because the width is also the horizontal bar's single step.
    charWidth_ = qMax(1, fm.horizontalAdvance(QLatin1Char('0')));
    updateScrollBars();
}

// The vertical bar counts rows, the horizontal one pixels. With a viewport 205 pixels high and
// rows of 20, a page is 10 whole rows; 100 rows then give the range 0 to 90, and at 90 the last
// row is fully visible.
void TLineView::updateScrollBars()
{
    const int page = qMax(1, viewport()->height() / rowHeight_);
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, qMax(0, rows() - page));
    const int width = source_ ? source_->maxRowLength() * charWidth_ + 2 * kMargin : 0;
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth_);
    horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
}

int TLineView::firstVisibleRow() const { return verticalScrollBar()->value(); }

// Counts the row cut off at the bottom as well: 205 pixels with rows of 20 give 11, while the
// scroll page is 10.
int TLineView::visibleRowCount() const { return viewport()->height() / rowHeight_ + 1; }

void TLineView::scrollToRow(int row)
{
    updateScrollBars();
    verticalScrollBar()->setValue(row);
}

void TLineView::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// A row outside the whole visible ones is brought to about the middle: with 10 whole rows from row
// 0, row 10 sets the bar to 5. The bar itself limits the value near both ends.
void TLineView::ensureRowVisible(int row)
{
    updateScrollBars();
    const int first = firstVisibleRow();
    const int whole = qMax(1, viewport()->height() / rowHeight_);
    if (row < first || row >= first + whole)
        verticalScrollBar()->setValue(row - whole / 2);
}

QRect TLineView::rowRect(int row) const
{
    const int first = firstVisibleRow();
    if (row < first || row >= qMin(rows(), first + visibleRowCount()))
        return {};
    return QRect(0, (row - first) * rowHeight_, viewport()->width(), rowHeight_);
}

// from becomes the fixed end and to the moving one, so from may be the larger. Both are clamped to
// the existing rows; without rows the selection is cleared, which is also how selectAll() ends on
// an empty view.
void TLineView::selectRows(int from, int to)
{
    const int n = rows();
    if (n == 0)
        return clearSelection();
    const int anchor = qBound(0, from, n - 1);
    const int current = qBound(0, to, n - 1);
    // A drag within one row comes here for each mouse move; without this return each would
    // announce and repaint the same selection.
    if (anchor == anchor_ && current == current_)
        return;
    const int previous = current_;
    anchor_ = anchor;
    current_ = current;
    selectionChanged(previous);
    viewport()->update();
}

void TLineView::selectAll() { selectRows(0, rows() - 1); }

void TLineView::clearSelection()
{
    if (anchor_ < 0)
        return;
    const int previous = current_;
    anchor_ = current_ = -1;
    selectionChanged(previous);
    viewport()->update();
}

void TLineView::selectionChanged(int previousRow)
{
    TLineViewAccessible::announceSelection(this, previousRow);
}

void TLineView::openFind()
{
    if (!findBar_)
        findBar_ = new TFindBar(*this);
    findBar_->open();
}

void TLineView::layoutFindBar()
{
    const bool shown = findBar_ && !findBar_->isHidden();
    const int height = shown ? findBar_->sizeHint().height() : 0;
    // The bottom margin shrinks the viewport and frees a strip for the bar; the geometry read
    // below is already the shrunken one.
    setViewportMargins(0, 0, 0, height);
    if (shown) {
        const QRect area = viewport()->geometry();
        findBar_->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    }
    // Compared with the old maximum, before updateScrollBars() changes it; afterwards a view that
    // was at its end could no longer be told from one that was not.
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    updateScrollBars();
    if (atEnd)
        scrollToEnd();
}

QString TLineView::selectedText() const
{
    if (anchor_ < 0 || !source_)
        return {};
    const int first = qMin(anchor_, current_);
    // Limits the copy to existing rows and to kMaxCopyRows: from row 5 on, row 1000004 is the last
    // one taken.
    const int last = qMin(qMax(anchor_, current_), qMin(rows() - 1, first + kMaxCopyRows - 1));
    QStringList out;
    for (int row = first; row <= last; ++row)
        out.append(source_->rowText(row));
    return out.join(QLatin1Char('\n'));
}

void TLineView::copySelection() const
{
    guarded([this] {
        const QString text = selectedText();
        // An empty result leaves the clipboard's present content alone.
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
    });
}

void TLineView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const int n = rows();
    const int first = firstVisibleRow();
    // Without rows this is -1, so the loop below does not run and source_ is not used.
    const int last = qMin(n - 1, first + visibleRowCount());
    const int x = kMargin - horizontalScrollBar()->value();
    const int selFirst = anchor_ < 0 ? -1 : qMin(anchor_, current_);
    // With no selection the range runs from -1 to -2, which contains no row.
    const int selLast = anchor_ < 0 ? -2 : qMax(anchor_, current_);
    const QFontMetrics fm(font());
    // Rows kept in a file are read back to be drawn; a failure to read them
    // ends this paint and is reported.
    guarded([&] {
        for (int row = first; row <= last; ++row) {
            const int y = (row - first) * rowHeight_;
            const bool selected = row >= selFirst && row <= selLast;
            if (selected)
                p.fillRect(0, y, viewport()->width(), rowHeight_, palette().color(QPalette::Highlight));
            p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
            // drawText() takes the baseline, not the top of the row, hence the ascent.
            p.drawText(x, y + fm.ascent(), source_->rowText(row));
        }
    });
}

void TLineView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (stale_)
        publish();
}

void TLineView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Read before the range changes. With 100 rows and a page shrinking from 10 to 8, the maximum
    // goes from 90 to 92; left at 90, the view would lose its last two rows and stop being at the
    // end.
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    if (findBar_ && !findBar_->isHidden())
        layoutFindBar();
    updateScrollBars();
    if (atEnd)
        scrollToEnd();
}

// Moving a bar needs only a repaint, since paintEvent() takes both positions from the bars.
void TLineView::scrollContentsBy(int, int) { viewport()->update(); }

// May give a row past the last one when the rows do not fill the viewport; callers have to limit
// it.
int TLineView::rowAt(int y) const { return firstVisibleRow() + y / rowHeight_; }

void TLineView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || rows() == 0)
        return QAbstractScrollArea::mousePressEvent(event);
    const int row = qMin(rowAt(int(event->position().y())), rows() - 1);
    // A Shift click keeps the anchor and moves only the other end; a plain click makes both ends
    // the clicked row.
    if ((event->modifiers() & Qt::ShiftModifier) && anchor_ >= 0)
        selectRows(anchor_, row);
    else
        selectRows(row, row);
}

void TLineView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    event->accept(); // the selection was made on press and move
}

void TLineView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const int y = int(event->position().y());
    // Outside the viewport each move event scrolls by one row, and the selection then extends to
    // the row at that edge.
    if (y < 0)
        verticalScrollBar()->setValue(firstVisibleRow() - 1);
    else if (y > viewport()->height())
        verticalScrollBar()->setValue(firstVisibleRow() + 1);
    selectRows(anchor_, qMax(0, rowAt(qBound(0, y, viewport()->height()))));
}

void TLineView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy))
        return copySelection();
    if (event->matches(QKeySequence::SelectAll))
        return selectAll();
    if (event->matches(QKeySequence::Find))
        return openFind();
    // With a row selected the arrow keys move it (Shift extends the
    // selection), so that a keyboard and a screen reader can walk the rows;
    // without one they scroll.
    if (anchor_ >= 0 && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // The step starts from the moving end. With anchor 5 and current 7, Down selects row 8
        // alone, while Shift+Down selects 5 to 8.
        const int row = qBound(0, current_ + (event->key() == Qt::Key_Up ? -1 : 1), rows() - 1);
        selectRows((event->modifiers() & Qt::ShiftModifier) ? anchor_ : row, row);
        ensureRowVisible(row);
        return;
    }
    // These keys only scroll and leave the selection as it is; the bar limits values beyond its
    // range.
    QScrollBar *v = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Home: v->setValue(0); return;
    case Qt::Key_End: v->setValue(v->maximum()); return;
    case Qt::Key_PageUp: v->setValue(v->value() - v->pageStep()); return;
    case Qt::Key_PageDown: v->setValue(v->value() + v->pageStep()); return;
    case Qt::Key_Up: v->setValue(v->value() - 1); return;
    case Qt::Key_Down: v->setValue(v->value() + 1); return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void TLineView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Kopieren"), this, [this] { copySelection(); })->setEnabled(hasSelection());
    menu.addAction(QStringLiteral("Alles markieren"), this, [this] { selectAll(); });
    menu.addSeparator();
    // The text after the tab is shown in the menu's shortcut column; the key itself is handled in
    // keyPressEvent().
    menu.addAction(QStringLiteral("Suchen…\t") + QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText),
                   this, [this] { openFind(); });
    menu.exec(event->globalPos());
}

void TLineView::changeEvent(QEvent *event)
{
    // Row height, character width and both scroll ranges depend on the font, so they are measured
    // again.
    if (event->type() == QEvent::FontChange)
        updateMetrics();
    QAbstractScrollArea::changeEvent(event);
}
