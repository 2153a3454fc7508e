// SPDX-License-Identifier: MIT
#include "board/BoardClock.h"

#include <QElapsedTimer>

// The returned function shares ownership of the timer, so its copies agree.
BoardClock steadyBoardClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}
