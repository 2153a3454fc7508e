// SPDX-License-Identifier: MIT
#pragma once
// The ADC page's context menu: "Alle" ticks every channel, "Keine" unticks
// every one, each box as if the user had clicked it (a tick sends that
// channel's enable, an untick sends nothing). While the boxes are locked
// (the scan runs) the menu's entries are too.

#include <QObject>
#include <array>

#include "terminal/TerminalProtocol.h"

class QAction;
class QCheckBox;
class QMenu;
class QWidget;

class AdcChannelMenu : public QObject {
    Q_OBJECT
public:
    static constexpr int kChannels = TerminalProtocol::kChannelCount;
    // Offers the menu on page (right-click anywhere on it) for these boxes.
    AdcChannelMenu(QWidget &page, const std::array<QCheckBox *, kChannels> &boxes);

    QMenu *menu() const { return menu_; }
    void setAll(bool ticked);

private:
    void popup(const QPoint &at);

    QWidget &page_;
    std::array<QCheckBox *, kChannels> boxes_;
    QMenu *menu_;
    QAction *all_;
    QAction *none_;
};
