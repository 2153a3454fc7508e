// SPDX-License-Identifier: MIT
#pragma once
// Reads of one file wait while held, as on a disk that takes its time, a
// USB stick or a network mount that hangs: for tests of what the window
// does meanwhile. Only reads at or beyond a file offset wait; a held read
// goes on when released, or after five seconds at most, and with it every
// later read, so that a program that waits for it on the window's thread is
// slowed once, not hung. Linking
// this puts it between the program and the system's read().

#include <QString>

// Holds reads of the file at path (the file itself, whatever name it is
// opened by) from fromOffset on.
void holdReadsOf(const QString &path, qint64 fromOffset = 0);
// Lets held reads and every later read go on.
void releaseHeldReads();
// Reads waiting at this moment.
int readsWaiting();
