// SPDX-License-Identifier: MIT
#pragma once
// What a file holds now, for comparing with what a test expects to be in it;
// "<no file>" when it cannot be read.

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}
