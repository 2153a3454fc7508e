// SPDX-License-Identifier: MIT
#pragma once
// The kestrel-board program beside the test, on a pseudo-terminal of its
// own whose path it prints; KESTREL_BOARD_PROGRAM names another board
// program that does the same (tools/qemu-board, the emulated chip).

#include <QElapsedTimer>
#include <QProcess>

class BoardProgram {
public:
    BoardProgram()
    {
        process_.start(program(), QStringList{});
        QElapsedTimer waited;
        waited.start();
        if (process_.waitForStarted(10000))
            while (!process_.canReadLine() && waited.elapsed() < 60000 && process_.state() == QProcess::Running)
                process_.waitForReadyRead(1000);
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    }
    ~BoardProgram()
    {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    static QString program()
    {
        const QString chosen = qEnvironmentVariable("KESTREL_BOARD_PROGRAM");
        return chosen.isEmpty()
                   ? qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/tools/kestrel-board/kestrel-board")
                   : chosen;
    }
    // Why the chosen board program cannot run here (it says so with status
    // 77 to --check), or an empty string.
    static QString unavailable()
    {
        if (qEnvironmentVariable("KESTREL_BOARD_PROGRAM").isEmpty())
            return {};
        QProcess check;
        check.start(program(), {QStringLiteral("--check")});
        if (!check.waitForFinished(10000))
            return {};
        return check.exitCode() == 77 ? QString::fromLocal8Bit(check.readAll()).trimmed() : QString();
    }
    QString path() const { return path_; }

private:
    QProcess process_;
    QString path_;
};
