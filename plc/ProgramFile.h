// SPDX-License-Identifier: MIT
#pragma once
// A program file read for the program box ("Load" on "SPS / uBasic"). Only a
// regular file of at most kMaxBytes is taken: a program for a board is a few
// kilobytes (no board holds one of a megabyte), and the box takes some 0.2 s
// to show a megabyte of short lines. The file is opened without waiting, so
// that a pipe without a writer, a device that never ends or a huge file is
// refused at once, before the box is touched.

#include <QByteArray>
#include <QString>

namespace ProgramFile {

constexpr qint64 kMaxBytes = qint64(1) << 20;

// The whole file; throws "Datei %s kann nicht geöffnet werden. %s" (full
// path and the reason) for what is not a regular file or is larger than
// kMaxBytes, "Datei %s kann nicht gelesen werden. %s" for a failing read.
QByteArray read(const QString &path);

} // namespace ProgramFile
