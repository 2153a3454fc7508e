// SPDX-License-Identifier: MIT
#pragma once
// Switches on every consumer of received data in a main window: the file
// receiver's capture, the receive log with time stamps, the PLC console and
// the terminal decoder.

#include <QCheckBox>

#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"

inline void switchOnEveryConsumer(TForm1 &form)
{
    form.receiveFile->CB_RF_en->setChecked(true);
    form.debug->CB_RX_en->setChecked(true);
    form.debug->CB_RX_TS->setChecked(true);
    form.plc->SPS_enable->setChecked(true);
    form.terminal->Terminal_EN->setChecked(true);
}
