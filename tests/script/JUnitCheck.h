// SPDX-License-Identifier: MIT
#pragma once
// A JUnit report checked against the common schema (junit.xsd beside this
// file) with xmllint; empty when it validates, else what xmllint said.

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

inline QString junitSchema() { return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/junit.xsd"); }

inline bool xmllintAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("xmllint")).isEmpty(); }

inline QString junitProblems(const QByteArray &xml)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return QStringLiteral("cannot write %1").arg(path);
    file.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), junitSchema(), path});
    if (!lint.waitForFinished(30000))
        return QStringLiteral("xmllint did not finish");
    return lint.exitCode() == 0 ? QString() : QString::fromLocal8Bit(lint.readAllStandardError());
}
