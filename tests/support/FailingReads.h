// SPDX-License-Identifier: MIT
#pragma once
// Reads of files without a name (the spill files: their last name is gone
// from the moment they exist) fail as on a disk error (EIO) while set: for
// tests of what a failed read-back leaves behind. Only reads at or beyond a
// file offset fail, and only a given number of them. Linking this puts it
// between the program and the system's pread().

#include <QtGlobal>

// Reads of unnamed files at or beyond fromOffset fail, the next `times` of
// them (-1: every one until stopFailingReads()).
void failUnnamedReads(qint64 fromOffset, int times = -1);
void stopFailingReads();
// Reads that failed so far.
int failedReads();
