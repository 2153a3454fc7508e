// SPDX-License-Identifier: MIT
#include "terminal/AdcChannelMenu.h"

#include <QCheckBox>
#include <QMenu>

#include "base/Errors.h"

// Puts a two-entry menu on the page, built once as the page's child and shown at each right-click.
// Both entries lead to setAll(), which only changes the boxes; any sending is left to the handlers
// connected to them.
AdcChannelMenu::AdcChannelMenu(QWidget &page, const std::array<QCheckBox *, kChannels> &boxes)
    : QObject(&page), page_(page), boxes_(boxes), menu_(new QMenu(&page))
{
    menu_->setObjectName(QStringLiteral("ADC_Menu"));
    all_ = menu_->addAction(QStringLiteral("Alle"));
    all_->setObjectName(QStringLiteral("ADC_All"));
    none_ = menu_->addAction(QStringLiteral("Keine"));
    none_->setObjectName(QStringLiteral("ADC_None"));
    connect(all_, &QAction::triggered, this, [this] { guarded([this] { setAll(true); }); });
    connect(none_, &QAction::triggered, this, [this] { guarded([this] { setAll(false); }); });
    page_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&page_, &QWidget::customContextMenuRequested, this, &AdcChannelMenu::popup);
}

void AdcChannelMenu::setAll(bool ticked)
{
    // In index order, each through its own handler.
    for (QCheckBox *box : boxes_)
        if (box->isEnabled())
            box->setChecked(ticked);
}

void AdcChannelMenu::popup(const QPoint &at)
{
    // The first box stands for all, as the page locks its boxes together. setAll() still asks each
    // box, so entries chosen after a lock change nothing.
    const bool usable = boxes_[0]->isEnabled();
    all_->setEnabled(usable);
    none_->setEnabled(usable);
    menu_->popup(page_.mapToGlobal(at));
}
