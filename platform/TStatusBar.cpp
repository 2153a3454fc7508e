/*
 * Shows a row of label panels, the last of which can be covered for a while by a progress text.
 * While showingProgress_ is set, ownText_ holds what that panel returns to.
 */
#include "platform/TStatusBar.h"

#include <QLabel>

TStatusBar::TStatusBar(const QString &name, const QVector<int> &widths, QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(name);
    setSizeGripEnabled(true);
    for (int i = 0; i < widths.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("%1_Panel%2").arg(name).arg(i + 1));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        if (widths[i] > 0)
            label->setFixedWidth(widths[i]);
        // Only panels without a width of their own get a stretch factor and share the spare room.
        addPermanentWidget(label, widths[i] > 0 ? 0 : 1);
        panels_.append(label);
    }
}

QString TStatusBar::panelText(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    if (showingProgress_ && index == panels_.size() - 1) {
        ownText_ = text;
        return;
    }
    if (index >= 0 && index < panels_.size()) {
        panels_[index]->setText(text);
        panels_[index]->setToolTip(text); // the whole text where the panel is too narrow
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
        // Must be cleared first, or setPanelText would store the text again instead of showing it.
        showingProgress_ = false;
        setPanelText(panels_.size() - 1, ownText_);
    } else {
        // Only the first progress text saves the panel's own; later ones would save the progress
        // before them.
        if (!showingProgress_)
            ownText_ = last->text();
        showingProgress_ = true;
        last->setText(text);
    }
    last->repaint();
}
