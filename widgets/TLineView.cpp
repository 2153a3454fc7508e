// SPDX-License-Identifier: MIT
#include "widgets/TLineView.h"

#include <optional>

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
#include <climits>
#include <cmath>

#include "base/Errors.h"
#include "widgets/TFindBar.h"
#include "widgets/TLineViewAccessible.h"

namespace {
// Draws the rows of a source on demand, keeping only positions and no text. New rows come in
// through rowsChanged(), which leaves the work to a later publish(), while sourceReset() refreshes
// at once. The scroll position is the 64-bit row first_, at most lastFirst_, and the vertical bar
// only mirrors it; updateScrollBars() has to renew lastFirst_ after a change of rows or size
// before anything scrolls to the end. The selection runs from anchor_ to current_, in either
// order, with both at -1 when there is none.
constexpr int kMargin = 3;
// Copying is bounded so that "select all" on a huge log cannot freeze the window.
constexpr int kMaxCopyRows = 1000000;
} // namespace

TLineView::TLineView(const QString &name, QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(name);
    // The column arithmetic in paintEvent() counts on every character having the same width.
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Bars that are always shown keep the viewport's size independent of the number and length of
    // the rows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    frame_ = new FrameThrottle([this] { publish(); }, this);
    updateMetrics();
    TLineViewAccessible::install();
}

// Only the pointer is kept, and painting and copying read through it later, so the source must
// live until another is set here.
void TLineView::setSource(const TLineSource *source)
{
    source_ = source;
    sourceReset();
}

void TLineView::rowsChanged(bool followEnd)
{
    // Stays set until publish() has scrolled, so one request to follow the end is not lost among
    // later ones without it.
    follow_ = follow_ || followEnd;
    frame_->request();
}

void TLineView::sourceReset()
{
    ++resets_;
    if (findBar_)
        findBar_->cancelSearch();
    anchor_ = current_ = -1; // the rows went away, and the selection with them
    TLineViewAccessible::announceReset(this);
    // The refresh happens right here, so a publish() still waiting has nothing left to do.
    frame_->cancel();
    updateScrollBars();
    viewport()->update();
}

void TLineView::flush() { publish(); }

void TLineView::publish()
{
    frame_->cancel();
    // follow_ is left as it is, so the scroll to the end is made up for when showEvent()
    // publishes.
    if (!isVisible()) { // nothing to draw: catch up when shown
        stale_ = true;
        return;
    }
    stale_ = false;
    updateScrollBars();
    // Comes after updateScrollBars(), which sets the lastFirst_ that scrollToEnd() goes to.
    if (follow_)
        scrollToEnd();
    follow_ = false;
    viewport()->update();
}

void TLineView::updateMetrics()
{
    const QFontMetrics fm(font());
    rowHeight_ = fm.height() + 1;
    charWidth_ = qMax(1, fm.horizontalAdvance(QLatin1Char('0')));
    // The fractional width, since rounding adds up along a row: 7.8 taken as 8 would be 200 pixels
    // off at column 1000. The lower bound of 1 keeps the divisions in paintEvent() defined.
    charAdvance_ = qMax(qreal(1), QFontMetricsF(font()).horizontalAdvance(QLatin1Char('0')));
    updateScrollBars();
}

// Counts whole rows only: a height of 100 with rows of 16 gives 6. A viewport lower than one row
// still counts as one.
int TLineView::pageRows() const { return qMax(1, viewport()->height() / rowHeight_); }

// The bar's values are ints, so a longer range is scaled down: with lastFirst_ at four times
// INT_MAX, row 4000 becomes value 1000. The product can exceed 64 bits, hence __int128.
int TLineView::barValueFor(qint64 row) const
{
    if (lastFirst_ <= INT_MAX)
        return int(row);
    return int(static_cast<__int128>(row) * INT_MAX / lastFirst_);
}

// The way back from barValueFor(). In a scaled range one bar value stands for several rows, which
// is why first_ is kept apart and not read back from the bar.
qint64 TLineView::rowForBar(int value) const
{
    if (lastFirst_ <= INT_MAX)
        return value;
    return qint64(static_cast<__int128>(value) * lastFirst_ / INT_MAX);
}

void TLineView::setFirstRow(qint64 row)
{
    // Callers may pass a row before the start or past the end, as the page keys do; it is bounded
    // here.
    first_ = qBound(qint64(0), row, lastFirst_);
    // Tells scrollContentsBy() that the change is not the user's; otherwise it would replace
    // first_ by the coarser row of the bar.
    movingBar_ = true;
    verticalScrollBar()->setValue(barValueFor(first_));
    movingBar_ = false;
    viewport()->update();
}

void TLineView::updateScrollBars()
{
    const int page = pageRows();
    // The last row that can stand at the top with a full page below it: 100 rows and a page of 20
    // give 80. When all rows fit it is 0.
    lastFirst_ = qMax(qint64(0), rows() - page);
    // Set before the range, because a smaller range can move the bar's value by itself.
    movingBar_ = true;
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setRange(0, int(qMin(lastFirst_, qint64(INT_MAX))));
    first_ = qMin(first_, lastFirst_);
    verticalScrollBar()->setValue(barValueFor(first_));
    movingBar_ = false;
    // A row too wide for the scroll bar's range can be scrolled as far as the range goes.
    const qint64 width = source_ ? qint64(std::ceil(source_->maxRowLength() * charAdvance_)) + 2 * kMargin : 0;
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth_);
    horizontalScrollBar()->setRange(0, int(qBound(qint64(0), width - viewport()->width(), qint64(INT_MAX))));
}

// One more than the whole rows, for the row cut off at the lower edge.
int TLineView::visibleRowCount() const { return viewport()->height() / rowHeight_ + 1; }

void TLineView::scrollToRow(qint64 row)
{
    updateScrollBars();
    setFirstRow(row);
}

void TLineView::scrollToEnd() { setFirstRow(lastFirst_); }

void TLineView::ensureRowVisible(qint64 row)
{
    updateScrollBars();
    const qint64 first = firstVisibleRow();
    const int whole = pageRows();
    // A row cut off at the lower edge counts as out of sight. A row brought in lands in the
    // middle: row 500 with a page of 20 puts row 490 at the top.
    if (row < first || row >= first + whole)
        setFirstRow(row - whole / 2);
}

QRect TLineView::rowRect(qint64 row) const
{
    const qint64 first = firstVisibleRow();
    // A row out of sight has an empty rectangle.
    if (row < first || row >= qMin(rows(), first + visibleRowCount()))
        return {};
    return QRect(0, int(row - first) * rowHeight_, viewport()->width(), rowHeight_);
}

// The first argument becomes the fixed end and the second the moving one, so from may lie after
// to. Both are bounded to the rows there are.
void TLineView::selectRows(qint64 from, qint64 to)
{
    const qint64 n = rows();
    if (n == 0)
        return clearSelection();
    const qint64 anchor = qBound(qint64(0), from, n - 1);
    const qint64 current = qBound(qint64(0), to, n - 1);
    // Mouse moves within one row end here, without another announcement or repaint.
    if (anchor == anchor_ && current == current_)
        return;
    const qint64 previous = current_;
    anchor_ = anchor;
    current_ = current;
    selectionChanged(previous);
    viewport()->update();
}

// With no rows this passes -1 as the end, which selectRows() never uses because it clears the
// selection first.
void TLineView::selectAll() { selectRows(0, rows() - 1); }

void TLineView::clearSelection()
{
    if (anchor_ < 0)
        return;
    const qint64 previous = current_;
    anchor_ = current_ = -1;
    selectionChanged(previous);
    viewport()->update();
}

void TLineView::selectionChanged(qint64 previousRow)
{
    TLineViewAccessible::announceSelection(this, previousRow);
}

void TLineView::openFind()
{
    // Created on first use, as a child of the view, which deletes it.
    if (!findBar_)
        findBar_ = new TFindBar(*this);
    findBar_->open();
}

void TLineView::layoutFindBar()
{
    const bool shown = findBar_ && !findBar_->isHidden();
    const int height = shown ? findBar_->sizeHint().height() : 0;
    // The margin comes first: the geometry read below is then that of the shortened viewport, and
    // the bar goes directly beneath it.
    setViewportMargins(0, 0, 0, height);
    if (shown) {
        const QRect area = viewport()->geometry();
        findBar_->setGeometry(area.left(), area.bottom() + 1, area.width(), height);
    }
    // Asked before lastFirst_ changes. If the page shrinks from 20 to 18 rows, lastFirst_ grows
    // from 80 to 82, and a view standing at 80 would no longer show the end.
    const bool atEnd = first_ >= lastFirst_;
    updateScrollBars();
    if (atEnd)
        scrollToEnd();
}

QString TLineView::selectedText() const
{
    if (anchor_ < 0 || !source_)
        return {};
    const qint64 first = qMin(anchor_, current_);
    // A selection of more than kMaxCopyRows rows gives its topmost ones, whichever end is the
    // anchor.
    const qint64 last = qMin(qMax(anchor_, current_), qMin(rows() - 1, first + kMaxCopyRows - 1));
    QStringList out;
    for (qint64 row = first; row <= last; ++row)
        out.append(source_->rowText(row));
    return out.join(QLatin1Char('\n'));
}

void TLineView::copySelection() const
{
    // Reading rows can fail, as it can while painting; here the user asked for it, so guarded()
    // takes the failure.
    guarded([this] {
        const QString text = selectedText();
        // Without a selection the clipboard keeps what it holds.
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
    });
}

void TLineView::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const qint64 n = rows();
    const qint64 first = firstVisibleRow();
    // With no rows this is -1 and the loop below does not run.
    const qint64 last = qMin(n - 1, first + visibleRowCount());
    // Only the characters in sight of each row are fetched and drawn, at the
    // place they have in the whole row.
    const int scrolled = horizontalScrollBar()->value();
    // Scrolled by 85 with characters 8 wide, 82 / 8 gives column 10 as the first, drawn at 3 - 85
    // + 80 = -2, so it is partly cut off at the left edge.
    const qint64 from = qint64(qMax(0, scrolled - kMargin) / charAdvance_);
    // The two extra characters cover the fraction lost in the division and the one cut off at the
    // left: a width of 100 gives 14 of them.
    const int inSight = int(viewport()->width() / charAdvance_) + 2;
    const qreal x = kMargin - scrolled + from * charAdvance_;
    // Without a selection the range runs from -1 to -2, which no row falls into.
    const qint64 selFirst = anchor_ < 0 ? -1 : qMin(anchor_, current_);
    const qint64 selLast = anchor_ < 0 ? -2 : qMax(anchor_, current_);
    const QFontMetrics fm(font());
    // Rows kept in a file are read back to be drawn. A row that cannot be
    // read is drawn as a placeholder and the rows after it as usual; the
    // failure is reported once for the paint, and, as the paints that follow
    // (the box closing, scrolling) meet it again, it is held back like any
    // failure that repeats unprompted.
    std::optional<KError> failure;
    for (qint64 row = first; row <= last; ++row) {
        const int y = int(row - first) * rowHeight_;
        const bool selected = row >= selFirst && row <= selLast;
        if (selected)
            p.fillRect(0, y, viewport()->width(), rowHeight_, palette().color(QPalette::Highlight));
        QString text;
        bool read = false;
        try {
            text = source_->rowPart(row, from, inSight);
            read = true;
        } catch (const KError &e) {
            if (!failure)
                failure.emplace(e);
        } catch (const std::bad_alloc &) { // no room to read it back into
            if (!failure)
                failure.emplace(outOfMemoryMessage());
        }
        if (!read) {
            p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
            // Drawn from the start of the row, so it scrolls sideways with the text. The ascent is
            // added because drawText() takes the baseline at a point, not the top.
            p.drawText(QPointF(kMargin - scrolled, y + fm.ascent()), unreadableRowText());
            continue;
        }
        p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(QPointF(x, y + fm.ascent()), text);
    }
    if (n == 0 && !emptyHint_.isEmpty()) {
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                   Qt::AlignCenter | Qt::TextWordWrap, emptyHint_);
    }
    if (failure) {
        const UnpromptedScope unprompted;
        reportError(failure->message(), failure->detail());
    }
}

void TLineView::setEmptyHint(const QString &hint)
{
    if (hint == emptyHint_)
        return;
    emptyHint_ = hint;
    viewport()->update();
}

QString TLineView::unreadableRowText() { return QString::fromUtf8("<Zeile nicht lesbar>"); }

void TLineView::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // Set by a publish() that found the view hidden; that refresh is done now.
    if (stale_)
        publish();
}

void TLineView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // As in layoutFindBar(), the question comes before the new size changes lastFirst_, so that a
    // view at the end stays there.
    const bool atEnd = first_ >= lastFirst_;
    if (findBar_ && !findBar_->isHidden())
        layoutFindBar();
    updateScrollBars();
    if (atEnd)
        scrollToEnd();
}

void TLineView::scrollContentsBy(int, int dy)
{
    // dy only tells that the vertical bar moved; the row comes from the bar's value. A sideways
    // scroll leaves first_ alone and just repaints.
    if (dy != 0 && !movingBar_) // the user moved the scroll bar (dragged it, the wheel)
        first_ = qBound(qint64(0), rowForBar(verticalScrollBar()->value()), lastFirst_);
    viewport()->update();
}

// Can lie past the last row when the rows do not fill the viewport; the callers bound it.
qint64 TLineView::rowAt(int y) const { return firstVisibleRow() + y / rowHeight_; }

void TLineView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || rows() == 0)
        return QAbstractScrollArea::mousePressEvent(event);
    // A click below the last row selects the last row.
    const qint64 row = qMin(rowAt(int(event->position().y())), rows() - 1);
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
    // There is no anchor when the press met an empty view or the source was reset during the drag.
    if (!(event->buttons() & Qt::LeftButton) || anchor_ < 0)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const int y = int(event->position().y());
    // While the button is held, moves outside the viewport arrive too; each one scrolls by a
    // single row.
    if (y < 0)
        setFirstRow(firstVisibleRow() - 1);
    else if (y > viewport()->height())
        setFirstRow(firstVisibleRow() + 1);
    // Bounding y keeps the moving end at the edge of the viewport while the pointer is outside;
    // selectRows() bounds the row at the lower end.
    selectRows(anchor_, qMax(qint64(0), rowAt(qBound(0, y, viewport()->height()))));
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
        const qint64 row = qBound(qint64(0), current_ + (event->key() == Qt::Key_Up ? -1 : 1), rows() - 1);
        // With rows 5 to 7 selected from 5, Down gives 5 to 8 with Shift and row 8 alone without
        // it.
        selectRows((event->modifiers() & Qt::ShiftModifier) ? anchor_ : row, row);
        ensureRowVisible(row);
        return;
    }
    // These keys move the view and leave the selection as it is.
    switch (event->key()) {
    case Qt::Key_Home: setFirstRow(0); return;
    case Qt::Key_End: setFirstRow(lastFirst_); return;
    case Qt::Key_PageUp: setFirstRow(first_ - pageRows()); return;
    case Qt::Key_PageDown: setFirstRow(first_ + pageRows()); return;
    case Qt::Key_Up: setFirstRow(first_ - 1); return;
    case Qt::Key_Down: setFirstRow(first_ + 1); return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void TLineView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Kopieren"), this, [this] { copySelection(); })->setEnabled(hasSelection());
    menu.addAction(QStringLiteral("Alles markieren"), this, [this] { selectAll(); });
    menu.addSeparator();
    // The part after the tab is only shown as the key in the menu; keyPressEvent() is what handles
    // it.
    menu.addAction(QStringLiteral("Suchen…\t") + QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText),
                   this, [this] { openFind(); });
    menu.exec(event->globalPos());
}

void TLineView::changeEvent(QEvent *event)
{
    // Row height and character width come from the font, and the scroll ranges from them, so all
    // are worked out anew.
    if (event->type() == QEvent::FontChange)
        updateMetrics();
    QAbstractScrollArea::changeEvent(event);
}
