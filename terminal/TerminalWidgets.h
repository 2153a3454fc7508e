#pragma once
// Small builders shared by the Terminal tab's pages.

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include "platform/Widgets.h"
#include "terminal/TerminalProtocol.h"

namespace TerminalWidgets {

// A read-only display field on a grey background.
inline QLineEdit *displayField(const QString &name, const QString &text, int width)
{
    return greyField(name.toLatin1().constData(), text, width);
}

// A drop-down list of the interval items, "100ms" selected.
inline QComboBox *intervalList(const char *name)
{
    auto *list = named(new QComboBox, name);
    for (const char *item : TerminalProtocol::intervalItems())
        list->addItem(QLatin1String(item));
    list->setCurrentIndex(TerminalProtocol::kDefaultIntervalPosition);
    return list;
}

} // namespace TerminalWidgets
