// SPDX-License-Identifier: MIT
#pragma once
// The saves of the main window as a user starts them: the receive log, the
// capture as text or as binary, the program, the console's log. Each answers
// the save dialog with a path and presses its "Save".

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "FormFixture.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "plc/PlcConsoleTab.h"

enum class Which { ReceiveLog, CaptureText, CaptureBinary, Program, ConsoleLog };
Q_DECLARE_METATYPE(Which)

inline void clickSave(FormFixture &f, Which which, const QString &path)
{
    f.ui.fileAnswers << path;
    ReceiveFileTab &receive = *f.form->receiveFile;
    switch (which) {
    case Which::ReceiveLog: return f.form->debug->Btn_RX_Save->click();
    case Which::CaptureText: receive.RB_FT->click(); return receive.BtnSave->click();
    case Which::CaptureBinary: receive.RB_FB->click(); return receive.BtnSave->click();
    case Which::Program: return f.form->plc->Btn_AWL_Save->click();
    case Which::ConsoleLog: return f.form->plc->Btn_Prg_Save->click();
    }
}
