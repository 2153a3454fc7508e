// SPDX-License-Identifier: MIT
#include "widgets/TStatusBar.h"
#include "widgets/Widgets.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>

// A label that draws its text centred while it fits and otherwise from its
// start, elided at the right: a port name or an address is recognised by its
// beginning, which a centred label would cut off.
class StatusPanel : public QLabel {
public:
    using QLabel::QLabel;

    // The text is measured against the panel's present width on each call, so the result follows a
    // resize; when it fits, elidedText gives it back unchanged.
    QString shownText() const
    {
        return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * margin() - 2 * indent());
    }

    // A hint of zero width keeps a long text from widening the bar; the panel's width comes from
    // its fixed width or its stretch instead.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QString shown = shownText();
        // Equal strings mean nothing was cut, so QLabel can draw the text with its own centred
        // alignment.
        if (shown == text()) {
            QLabel::paintEvent(event);
            return;
        }
        // Calls QFrame's painting and passes over QLabel's, which would draw the whole text under
        // the elided one.
        QFrame::paintEvent(event); // the panel's frame
        QPainter painter(this);
        style()->drawItemText(&painter, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(),
                              shown, foregroundRole());
    }
};

TStatusBar::TStatusBar(const QString &name, const QVector<int> &widths, QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(name);
    setSizeGripEnabled(true);
    for (int i = 0; i < widths.size(); ++i) {
        auto *panel = new StatusPanel(this);
        panel->setObjectName(QStringLiteral("%1_Panel%2").arg(name).arg(i + 1));
        panel->setTextFormat(Qt::PlainText); // port names and paths are shown as they are
        panel->setAlignment(Qt::AlignCenter);
        panel->setFrameShape(QFrame::StyledPanel);
        if (widths[i] > 0)
            panel->setFixedWidth(widths[i]);
        addPermanentWidget(panel, widths[i] > 0 ? 0 : 1);
        panels_.append(panel);
    }
}

QString TStatusBar::panelText(int index) const
{
    // An index out of range gives an empty string.
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

QString TStatusBar::shownText(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->shownText() : QString();
}

QString TStatusBar::panelToolTip(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->toolTip() : QString();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    setPanelText(index, text, text); // the whole text where the panel is too narrow
}

void TStatusBar::setPanelText(int index, const QString &text, const QString &toolTip)
{
    if (showingProgress_ && index == panels_.size() - 1) {
        ownText_ = text;
        return;
    }
    if (index >= 0 && index < panels_.size()) {
        panels_[index]->setText(text);
        panels_[index]->setToolTip(plainToolTip(toolTip));
        panels_[index]->update();
    }
}

void TStatusBar::showProgress(const QString &text)
{
    if (panels_.isEmpty())
        return;
    QLabel *last = panels_.last();
    if (text.isEmpty()) {
        if (!showingProgress_)
            return;
        // The flag must be cleared first, or setPanelText would store the text in ownText_ again
        // and leave the progress on screen.
        showingProgress_ = false;
        setPanelText(panels_.size() - 1, ownText_);
    } else {
        // Only the first progress text saves the panel's own; a second call would otherwise save
        // the previous progress text in its place.
        if (!showingProgress_)
            ownText_ = last->text();
        showingProgress_ = true;
        last->setText(text);
    }
    // repaint() draws at once, whereas update() would wait for the event loop, which a long
    // operation may not be running.
    last->repaint();
}
