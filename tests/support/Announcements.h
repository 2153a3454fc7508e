// SPDX-License-Identifier: MIT
#pragma once
// For the accessibility tests: what the views announce to assistive
// technology, recorded through the announcement hook of the context in use,
// and the texts a screen reader finds in a view's rows.

#include <QAccessible>
#include <QList>
#include <QStringList>

#include "widgets/TLineViewAccessible.h"

struct Announcement {
    QAccessible::Event type;
    int child;
    QString text;
};

// The record of one test program (the hook is a plain function).
inline QList<Announcement> announcements;

inline void recordAnnouncement(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    announcements.append({event->type(), event->child(), iface ? iface->text(QAccessible::Name) : QString()});
}

// Records from now on what the views of the context in use announce.
inline void recordAnnouncements()
{
    TLineViewAccessible::setAnnouncementHook(recordAnnouncement);
    announcements.clear();
}

inline QList<Announcement> announced(QAccessible::Event type)
{
    QList<Announcement> out;
    for (const Announcement &a : std::as_const(announcements))
        if (a.type == type)
            out.append(a);
    return out;
}

// The texts of the rows a reader finds in the view's interface.
inline QStringList rowTexts(QAccessibleInterface *view)
{
    QStringList texts;
    const int rows = view->tableInterface()->rowCount();
    for (int i = 0; i < rows; ++i)
        texts << view->child(i)->text(QAccessible::Name);
    return texts;
}
