// SPDX-License-Identifier: MIT
#pragma once
// $TMPDIR set to another folder for the lifetime of the object (where the
// spill files go), and put back as it was after.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct TempDirEnv {
    QByteArray before = qgetenv("TMPDIR");
    explicit TempDirEnv(const QString &dir) { qputenv("TMPDIR", dir.toLocal8Bit()); }
    ~TempDirEnv()
    {
        if (before.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", before);
    }
    TempDirEnv(const TempDirEnv &) = delete;
    TempDirEnv &operator=(const TempDirEnv &) = delete;
};
