// SPDX-License-Identifier: MIT
#pragma once
// A save runs in steps while the window goes on: a benchmark that times it
// or reads its file runs the event loop until every save of the window has
// ended.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

inline void waitForSaves(const QObject &window)
{
    while (!window.findChildren<QObject *>(QStringLiteral("SnapshotSave")).isEmpty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // an ended save goes
    }
}
