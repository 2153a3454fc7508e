// SPDX-License-Identifier: MIT
#pragma once
// The kestrel-board program running beside the test, on a pseudo-terminal of
// its own; the program under test opens that pseudo-terminal as its port.
// KESTREL_BOARD_PROGRAM names another board program that prints its path
// the same way: tools/qemu-board, the firmware on the emulated chip.
// KESTREL_BOARD_OVER=rfc2217 (or socket) serves the board's pseudo-terminal
// through ser2net on loopback, and the program opens that network port.

#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "FormFixture.h"
#include "Ser2net.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "widgets/TLedCheck.h"

class BoardProcess {
public:
    BoardProcess()
    {
        process_.start(program(), QStringList{});
        // The emulator may take a while to boot on a loaded machine.
        QElapsedTimer waited;
        waited.start();
        if (process_.waitForStarted(10000))
            while (!process_.canReadLine() && waited.elapsed() < 60000 && process_.state() == QProcess::Running)
                process_.waitForReadyRead(1000);
        path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        const QString over = qEnvironmentVariable("KESTREL_BOARD_OVER");
        if (!over.isEmpty() && !path_.isEmpty()) {
            server_ = std::make_unique<Ser2net>(path_);
            const bool served = server_->start();
            path_ = !served ? QString() : over == QLatin1String("socket") ? server_->rawUrl() : server_->rfc2217Url();
        }
    }

    static QString program()
    {
        const QString chosen = qEnvironmentVariable("KESTREL_BOARD_PROGRAM");
        return chosen.isEmpty()
                   ? qEnvironmentVariable("KESTREL_BUILD_DIR") + QStringLiteral("/tools/kestrel-board/kestrel-board")
                   : chosen;
    }
    // Why the board program cannot run here (a board program that knows
    // --check says so with status 77), or an empty string.
    static QString unavailable()
    {
        if (!qEnvironmentVariable("KESTREL_BOARD_OVER").isEmpty() && !Ser2net::unavailable().isEmpty())
            return QStringLiteral("no network server: ") + Ser2net::unavailable();
        if (qEnvironmentVariable("KESTREL_BOARD_PROGRAM").isEmpty())
            return {};
        QProcess check;
        check.start(program(), {QStringLiteral("--check")});
        if (!check.waitForFinished(10000))
            return {};
        return check.exitCode() == 77 ? QStringLiteral("no emulated chip: ") + QString::fromLocal8Bit(check.readAll()).trimmed()
                                      : QString();
    }
    ~BoardProcess()
    {
        server_.reset();
        process_.terminate();
        process_.waitForFinished(3000);
    }
    QString path() const { return path_; }
    // The network server in between (KESTREL_BOARD_OVER), or nullptr.
    Ser2net *server() const { return server_.get(); }

    // Types the path the board printed into the port list on "COM-Settings",
    // as a user does, and presses "Open".
    bool openFrom(FormFixture &f) const
    {
        if (path_.isEmpty())
            return false;
        FormFixture::typePortName(f.form->comSettings->CB_ComPort, path_);
        f.form->comSettings->Btn_ComOpen->click();
        return f.form->LED_Comport->Checked();
    }

private:
    QProcess process_;
    QString path_;
    std::unique_ptr<Ser2net> server_;
};
