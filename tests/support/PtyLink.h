// SPDX-License-Identifier: MIT
#pragma once
// A stable name for a board whose pseudo-terminal comes and goes: a symbolic
// link in a folder of its own, pointed at the current pseudo-terminal.

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "PtyPair.h"

class PtyLink {
public:
    explicit PtyLink(const PtyPair &target) { pointAt(target); }
    QString path() const { return dir_.filePath(QStringLiteral("board")); }
    void pointAt(const PtyPair &target) { linkTo(target.slavePath()); }
    // The device is gone. (Its own path may soon name another process's
    // pseudo-terminal: the system reuses their numbers.)
    void pointAway() { linkTo(dir_.filePath(QStringLiteral("absent"))); }

private:
    void linkTo(const QString &target)
    {
        const QByteArray link = QFile::encodeName(path());
        ::unlink(link.constData());
        if (::symlink(QFile::encodeName(target).constData(), link.constData()) != 0)
            qFatal("symlink failed");
    }

    QTemporaryDir dir_;
};
