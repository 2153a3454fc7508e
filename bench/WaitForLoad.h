// SPDX-License-Identifier: MIT
#pragma once
// A file chosen in "Send-File" is read while the window goes on: a
// benchmark that times the load or sends the file runs the event loop until
// it is listed (or refused).

#include <QCoreApplication>
#include <QEvent>

#include "filexfer/SendFileTab.h"

inline void waitForLoad(const SendFileTab &tab)
{
    while (tab.loading()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // an ended load goes
    }
}
