// SPDX-License-Identifier: MIT
#pragma once
// The board sends bytes to a port component, which is opened on the board's
// line first; returns once the port holds them all in its queue, for the
// notification handler to read (false when they did not arrive in time).

#include <QByteArray>
#include <QTest>

#include "PtyPair.h"
#include "serial/TComPortN.h"

inline bool boardSendsTo(TComPortN &port, PtyPair &board, const QByteArray &bytes)
{
    if (!port.Connected()) {
        port.setPort(board.slavePath());
        port.Open();
    }
    const int before = port.InputCount();
    board.write(bytes);
    return QTest::qWaitFor([&] { return port.InputCount() == before + bytes.size(); }, 5000);
}
