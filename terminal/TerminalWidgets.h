// SPDX-License-Identifier: MIT
#pragma once
// Small builders shared by the Terminal tab's pages.

#include <QColor>
#include <QComboBox>
#include <QVariant>
#include <QWidget>
#include <QLineEdit>
#include <QPalette>

#include "widgets/Widgets.h"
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

// A shown value that has gone without renewal (StaleWatch) is greyed, with a
// tooltip that says why; a fresh one looks as it did.
inline QColor staleColour() { return QColor(0x9A, 0x9A, 0x9A); }
inline void setStaleLook(QWidget *w, bool stale)
{
    if (w->property("stale").toBool() == stale)
        return;
    w->setProperty("stale", stale);
    QPalette look = w->palette();
    if (stale) {
        w->setProperty("freshText", look.color(QPalette::Text));
        w->setProperty("freshHighlight", look.color(QPalette::Highlight));
        look.setColor(QPalette::Text, staleColour());
        look.setColor(QPalette::Highlight, staleColour());
    } else {
        look.setColor(QPalette::Text, w->property("freshText").value<QColor>());
        look.setColor(QPalette::Highlight, w->property("freshHighlight").value<QColor>());
    }
    w->setPalette(look);
    w->setToolTip(stale ? QString::fromUtf8("veraltet: keine Antwort auf die letzten zwei Abfragen") : QString());
}
inline bool hasStaleLook(const QWidget *w) { return w->palette().color(QPalette::Text) == staleColour(); }

} // namespace TerminalWidgets
