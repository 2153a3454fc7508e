// SPDX-License-Identifier: MIT
// The receive path of the real main window: an arbitrary byte stream through
// the capture, line assembly, the receive log, the PLC console and its status
// decoder, and the terminal decoder with the GPIO and ADC displays. The first
// input byte says which "enable" boxes are checked (bit 0 capture, 1 blocks
// ended by a pause rather than an end byte, 2 receive log, 3 time stamps, 4
// PLC console, 5 terminal). A failure a consumer raises ends the byte's
// handling as the event loop's guard does; reception goes on with the next
// byte. After each input the displays catch up and the logs and the capture
// are cleared, so that inputs do not pile up.

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>

#include "app/AppContext.h"
#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/DebugTab.h"
#include "link/RxDispatcher.h"
#include "base/KError.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"

namespace {
TForm1 *form = nullptr;

void setBox(QAbstractButton *box, bool on)
{
    if (box->isChecked() != on)
        box->click();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rx";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
    new AppContext;               // the same, and made before the window as in main()
    form = new TForm1;
    form->show();
    QApplication::processEvents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned boxes = data[0];
    setBox(form->receiveFile->CB_RF_en, boxes & 1);
    (boxes & 2 ? form->receiveFile->RB_End_T : form->receiveFile->RB_End_B)->click();
    setBox(form->debug->CB_RX_en, boxes & 4);
    setBox(form->debug->CB_RX_TS, boxes & 8);
    setBox(form->plc->SPS_enable, boxes & 16);
    setBox(form->terminal->Terminal_EN, boxes & 32);
    RxDispatcher &rx = form->rx();
    // As at a notification: a failing byte is gone, the bytes after it are
    // routed at the next one.
    QByteArrayView rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    while (!rest.isEmpty()) {
        try {
            rx.dispatch(rest);
            break;
        } catch (const KError &) {
            rest = rest.sliced(rx.handled());
        }
    }
    rx.Timer_RxTimer();
    QApplication::processEvents();
    form->debug->Btn_RX_CLR->click();
    form->plc->Btn_SPS_Clr->click();
    form->receiveFile->Btn_CF_CLR->click();
    return 0;
}
