// SPDX-License-Identifier: MIT
#pragma once
// A program file read for the program box ("Load" on "SPS / uBasic"). Only a
// regular file of at most kMaxBytes, none of whose lines is longer than
// kMaxLineBytes, is taken: a program for a board is a few kilobytes (no board
// holds one of a megabyte) and a board takes lines of up to 4096 characters.
// The box lays a line out whole whenever it is shown: a megabyte of short
// lines costs it milliseconds, one line of a megabyte (of tabs above all)
// most of a second at every switch to its tab. The file is opened without
// waiting, so that a pipe without a writer, a device that never ends or a
// huge file is refused at once, before the box is touched.

#include <QByteArray>
#include <QString>

namespace ProgramFile {

constexpr qint64 kMaxBytes = qint64(1) << 20;
constexpr qint64 kMaxLineBytes = 4096;

// The whole file; throws "Datei %s kann nicht geöffnet werden. %s" (full
// path and the reason) for what is not a regular file, is larger than
// kMaxBytes or holds a longer line than kMaxLineBytes, "Datei %s kann nicht gelesen werden. %s" for a failing read.
QByteArray read(const QString &path);

} // namespace ProgramFile
