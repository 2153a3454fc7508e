#pragma once
// Small builders shared by the Terminal tab's pages.

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

#include "terminal/TerminalProtocol.h"

namespace TerminalWidgets {

template <class W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A read-only display field on a grey background.
inline QLineEdit *displayField(const QString &name, const QString &text, int width)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setMaximumWidth(width);
    QPalette grey = field->palette();
    grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    field->setPalette(grey);
    return field;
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
