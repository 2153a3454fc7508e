// SPDX-License-Identifier: MIT
#pragma once
// A read-only view of any number of text lines that draws only the rows in
// sight: the lines come from a TLineSource (a log's store, a hex listing
// computed from bytes), so the view holds no text of its own and the cost of
// a screen update does not grow with the number of lines (rows are counted in
// 64 bits; past the scroll bar's range it moves in steps of several rows).
// Changes reach the screen at most once per frame. Rows can be selected with
// the mouse or the keyboard and copied (Ctrl+C, context menu), searched
// (Ctrl+F opens a find bar at the bottom of the view) and read by assistive
// technology, which gets the rows as a list whose items are made only when it
// asks for them.

#include <QAbstractScrollArea>
#include <QString>

#include "base/FrameThrottle.h"
#include "store/LineSource.h"

class TFindBar;

class TLineView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TLineView(const QString &name, QWidget *parent = nullptr);

    void setSource(const TLineSource *source);
    const TLineSource *source() const { return source_; }
    // Rows were appended (or the source changed): the screen follows within
    // a frame and, when followEnd is set, shows the last row.
    void rowsChanged(bool followEnd = true);
    // The source was emptied or replaced: drops the selection.
    void sourceReset();
    // Brings pending changes to the screen now.
    void flush();
    // What stands in a row that cannot be read back.
    static QString unreadableRowText();

    int rowHeight() const { return rowHeight_; }
    qint64 firstVisibleRow() const { return first_; }
    int visibleRowCount() const;
    void scrollToRow(qint64 row);
    void scrollToEnd();
    // Scrolls only when the row is not in sight, and then shows it in the
    // middle of the view.
    void ensureRowVisible(qint64 row);
    // The row's place in the viewport (empty when it is not in sight).
    QRect rowRect(qint64 row) const;

    bool hasSelection() const { return anchor_ >= 0; }
    void selectRows(qint64 from, qint64 to);
    void selectAll();
    void clearSelection();
    QString selectedText() const;
    // The selected rows first..last, or -1 for both when none is selected;
    // currentRow() is the end that moved last.
    qint64 selectionFirst() const { return anchor_ < 0 ? -1 : qMin(anchor_, current_); }
    qint64 selectionLast() const { return anchor_ < 0 ? -1 : qMax(anchor_, current_); }
    qint64 currentRow() const { return current_; }
    // Counts the resets of the source: rows known before a reset are gone.
    quint32 resetCount() const { return resets_; }

    // A grey text drawn in the middle of the view while it has no rows (never
    // a row: not selected, saved or read out); empty for none.
    void setEmptyHint(const QString &hint);
    QString emptyHint() const { return emptyHint_; }

    // Shows the find bar with the focus in its field (keeping its text).
    void openFind();
    // The find bar, once it was opened (null before).
    TFindBar *findBar() const { return findBar_; }
    // Called by the find bar when it opens or closes.
    void layoutFindBar();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void publish();
    void updateScrollBars();
    void updateMetrics();
    qint64 rowAt(int y) const;
    qint64 rows() const { return source_ ? source_->rowCount() : 0; }
    int pageRows() const;
    // The first row in sight: kept here, shown by the scroll bar (scaled
    // when there are more rows than its range has steps).
    void setFirstRow(qint64 row);
    int barValueFor(qint64 row) const;
    qint64 rowForBar(int value) const;
    void copySelection() const;
    void selectionChanged(qint64 previousRow);

    const TLineSource *source_ = nullptr;
    FrameThrottle *frame_;
    bool follow_ = false;
    bool stale_ = false; // changes came while the view was not on screen
    int rowHeight_ = 16;
    int charWidth_ = 8;
    qreal charAdvance_ = 8; // the exact width of a character of the fixed font
    qint64 first_ = 0;
    qint64 lastFirst_ = 0;   // the last first row at the last update of the scroll bars
    bool movingBar_ = false; // the view moves its scroll bar itself
    qint64 anchor_ = -1;     // selection: rows anchor_..current_
    qint64 current_ = -1;
    QString emptyHint_;
    quint32 resets_ = 0;
    TFindBar *findBar_ = nullptr;
};
