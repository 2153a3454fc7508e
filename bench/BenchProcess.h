// SPDX-License-Identifier: MIT
#pragma once
// What the stand-alone benchmarks share: the headless platform unless one is
// asked for, their command-line options, and the process's memory from
// /proc/self.

#include <QByteArray>
#include <QFile>
#include <QStringList>

// Headless unless QT_QPA_PLATFORM names a platform; before the application is made.
inline void offscreenUnlessAsked()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The value after `name` ("--mb 512"), or fallback when it is not given.
inline qint64 optionValue(const QStringList &args, const char *name, qint64 fallback)
{
    const int at = args.indexOf(QLatin1String(name));
    return at > 0 && at + 1 < args.size() ? args[at + 1].toLongLong() : fallback;
}
// The text after `name`, or empty.
inline QString optionText(const QStringList &args, const char *name)
{
    const int at = args.indexOf(QLatin1String(name));
    return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in MB.
inline double statusMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() * 1024 / 1e6;
    return 0;
}

// Makes VmHWM start again from the current resident size.
inline void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
