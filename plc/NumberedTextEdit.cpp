// SPDX-License-Identifier: MIT
#include "plc/NumberedTextEdit.h"

#include <QPainter>
#include <QTextBlock>

// Paints line numbers in a strip at the left of a plain text box and keeps at most one line marked
// in colour. The strip is a child widget that hands its paint event back to the box, which knows
// where its blocks lie. Signals of the box drive the rest: a new block count sets the margin's
// width, scrolling moves the strip, and an edit clears the mark. markLine sets marked_, and
// paintNumbers reads it to colour that number.
class LineNumberMargin : public QWidget {
public:
    explicit LineNumberMargin(NumberedTextEdit *box) : QWidget(box), box_(box) {}
    QSize sizeHint() const override { return {box_->numberMarginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { box_->paintNumbers(event); }

private:
    NumberedTextEdit *box_;
};

NumberedTextEdit::NumberedTextEdit(QWidget *parent) : QPlainTextEdit(parent), margin_(new LineNumberMargin(this))
{
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(numberMarginWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, &NumberedTextEdit::updateMargin);
    // An edit of the text takes the mark away: the line may no longer be the one.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (marked_)
            markLine(0);
    });
    // The signals report later changes only, so the first width is set here.
    setViewportMargins(numberMarginWidth(), 0, 0, 0);
}

int NumberedTextEdit::numberMarginWidth() const
{
    // Up to 99 lines share the two-digit width; the 100th line widens the margin by one digit.
    const int digits = QString::number(qMax(1, blockCount())).size();
    return 6 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(2, digits);
}

void NumberedTextEdit::markLine(int line)
{
    marked_ = line;
    QList<QTextEdit::ExtraSelection> marks;
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (line > 0 && block.isValid()) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(0xF0, 0x50, 0x50, 0x60));
        // The mark's cursor selects no text; this property spreads the colour over the whole line.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(block);
        marks << mark;
        setTextCursor(QTextCursor(block));
        ensureCursorVisible();
    } else {
        marked_ = 0;
    }
    setExtraSelections(marks);
    margin_->update();
}

void NumberedTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect inside = contentsRect();
    margin_->setGeometry(inside.left(), inside.top(), numberMarginWidth(), inside.height());
}

void NumberedTextEdit::updateMargin(const QRect &rect, int dy)
{
    // After a scroll the drawn numbers are moved, and just the uncovered part is painted again.
    if (dy)
        margin_->scroll(0, dy);
    else
        margin_->update(0, rect.y(), margin_->width(), rect.height());
}

void NumberedTextEdit::paintNumbers(QPaintEvent *event)
{
    QPainter p(margin_);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        // With tops at 0, 16 and 32 and a repaint from 40, the first two blocks are stepped over.
        if (block.isVisible() && top + height >= event->rect().top()) {
            const int number = block.blockNumber() + 1;
            p.setPen(palette().color(number == marked_ ? QPalette::Highlight : QPalette::PlaceholderText));
            p.drawText(0, top, margin_->width() - 3, fontMetrics().height(), Qt::AlignRight, QString::number(number));
        }
        top += height;
        block = block.next();
    }
}
