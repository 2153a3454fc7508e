// SPDX-License-Identifier: MIT
#include "link/SerialLink.h"

#include <QCheckBox>

#include "platform/ErrorBox.h"
#include "platform/TComPortN.h"
#include "platform/TLedCheck.h"
#include "platform/TLogView.h"

SerialLink::SerialLink(TComPortN &port, TLedCheck &portLamp, TLedCheck &txLamp)
    : ComPort(port), LED_Comport(portLamp), LED_TxD(txLamp)
{
    QObject::connect(&Timer_Tx, &TPrecTimer::OnTimer, &Timer_Tx, [this] { guarded([this] { Timer_TxTimer(); }); });
}

bool SerialLink::portLampOn() const { return LED_Comport.Checked(); }

void SerialLink::txIndication()
{
    LED_TxD.setChecked(true);
    Timer_Tx.setEnabled(true);
}

void SerialLink::write(const char *data, int count) { ComPort.Write(data, count); }

void SerialLink::sendV24(const QString &text)
{
    if (text.isEmpty() || !portLampOn())
        return;
    txIndication();
    const QByteArray bytes = text.toLatin1();
    write(bytes.constData(), int(bytes.size()));
    write(lineEnd_.constData(), int(lineEnd_.size()));
    if (CB_TX_en && Memo_TX && CB_TX_en->isChecked())
        Memo_TX->appendLine(text);
    for (const auto &observer : sentLineObservers_)
        observer(text);
}

void SerialLink::setTransmitLog(QCheckBox *enable, TLogView *log)
{
    CB_TX_en = enable;
    Memo_TX = log;
}

void SerialLink::Timer_TxTimer()
{
    if (!Timer_Tx.Enabled())
        return;
    Timer_Tx.setEnabled(false);
    LED_TxD.setChecked(false);
}
