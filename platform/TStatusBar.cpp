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
        addPermanentWidget(label, widths[i] > 0 ? 0 : 1);
        panels_.append(label);
    }
    transient_ = new QLabel(this);
    transient_->setObjectName(QStringLiteral("%1_Transient").arg(name));
    transient_->setAlignment(Qt::AlignCenter);
    transient_->setFrameShape(QFrame::StyledPanel);
    transient_->setAutoFillBackground(true);
    transient_->hide();
}

void TStatusBar::showTransient(const QString &text)
{
    if (text.isEmpty() || panels_.isEmpty()) {
        transient_->hide();
        transient_->clear();
        return;
    }
    transient_->setText(text);
    transient_->setGeometry(panels_.last()->geometry());
    transient_->raise();
    transient_->show();
    transient_->repaint(); // the event loop is not running
}

QString TStatusBar::transientText() const { return transient_->isVisible() ? transient_->text() : QString(); }

QString TStatusBar::panelText(int index) const
{
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString &text)
{
    if (index >= 0 && index < panels_.size()) {
        panels_[index]->setText(text);
        panels_[index]->setToolTip(text); // the whole text where the panel is too narrow
    }
}
