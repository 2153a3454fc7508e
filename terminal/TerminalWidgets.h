#pragma once
// Small builders shared by the Terminal tab's pages.

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include "platform/Widgets.h"
#include "terminal/TerminalProtocol.h"

namespace TerminalWidgets {

// A drop-down list of the interval items, "100ms" selected.
inline QComboBox *intervalList(const char *name)
{
    auto *list = named(new QComboBox, name);
    for (const Intervals::Choice &item : TerminalProtocol::kIntervals)
        list->addItem(QLatin1String(item.text));
    list->setCurrentIndex(TerminalProtocol::kDefaultIntervalPosition);
    return list;
}

} // namespace TerminalWidgets
