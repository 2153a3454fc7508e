// SPDX-License-Identifier: MIT
#pragma once
// The kestrel-board program running beside the test, on a pseudo-terminal of
// its own; the program under test opens that pseudo-terminal as its port.
// KESTREL_BOARD_PROGRAM names another board program that prints its path
// the same way: tools/qemu-board, the firmware on the emulated chip.
// KESTREL_BOARD_OVER=rfc2217 (or socket) serves the board's pseudo-terminal
// through ser2net on loopback, and the program opens that network port.

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "BoardProgram.h"
#include "FormFixture.h"
#include "Ser2net.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "widgets/TLedCheck.h"

class BoardProcess {
public:
    BoardProcess() : path_(board_.path())
    {
        const QString over = qEnvironmentVariable("KESTREL_BOARD_OVER");
        if (!over.isEmpty() && !path_.isEmpty()) {
            server_ = std::make_unique<Ser2net>(path_);
            const bool served = server_->start();
            path_ = !served ? QString() : over == QLatin1String("socket") ? server_->rawUrl() : server_->rfc2217Url();
        }
    }

    static QString program() { return BoardProgram::program(); }
    // Why the board program or the network server in between cannot run
    // here, or an empty string.
    static QString unavailable()
    {
        if (!qEnvironmentVariable("KESTREL_BOARD_OVER").isEmpty() && !Ser2net::unavailable().isEmpty())
            return QStringLiteral("no network server: ") + Ser2net::unavailable();
        const QString chip = BoardProgram::unavailable();
        return chip.isEmpty() ? QString() : QStringLiteral("no emulated chip: ") + chip;
    }
    ~BoardProcess() { server_.reset(); } // before the board it serves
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
    BoardProgram board_;
    QString path_;
    std::unique_ptr<Ser2net> server_;
};
