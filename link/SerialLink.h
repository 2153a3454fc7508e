// SPDX-License-Identifier: MIT
#pragma once
// The sending side of the serial link, shared by every tab: the port lamp as
// the record that the port is open, the transmit indication (TxD lamp and its
// 100 ms off-timer), raw writes, and command lines (sendV24) with the
// transmit log.

#include <QString>
#include <functional>
#include <vector>

#include "link/LineEnds.h"
#include "platform/SendProgress.h"
#include "platform/TPrecTimer.h"

class QCheckBox;
class TComPortN;
class TLedCheck;
class TLogView;

class SerialLink {
public:
    SerialLink(TComPortN &port, TLedCheck &portLamp, TLedCheck &txLamp);

    TComPortN &ComPort;
    // The TxD lamp's off-timer: 100 ms, one-shot.
    TPrecTimer Timer_Tx{QStringLiteral("Timer_Tx"), 100, false};

    // Every sender tests this lamp, and only this lamp, before it writes.
    bool portLampOn() const;
    // LED_TxD on and Timer_Tx enabled, before the first byte is written.
    void txIndication();
    // Blocking write of raw bytes; throws the port's failure.
    void write(const char *data, int count);
    void writeByte(char byte) { write(&byte, 1); }
    // For a send of total bytes in many writes: while it lives, a send that
    // takes a while shows its progress.
    SendProgress trackSend(qint64 total) { return SendProgress(ComPort, total); }

    // Sends text + its line end (CR unless another is chosen) when the text
    // is not empty and the port lamp is on, and logs the text when the
    // transmit log is enabled.
    void sendV24(const QString &text);
    void setLineEnd(TxLineEnd end) { lineEnd_ = LineEnds::txBytes(end); }
    void setTransmitLog(QCheckBox *enable, TLogView *log);
    // Called with the text of every command line sendV24 wrote, after the
    // write (the receive log's copy of what was sent, what a restarted board
    // is told again).
    void addSentLineObserver(std::function<void(const QString &text)> observer)
    {
        sentLineObservers_.push_back(std::move(observer));
    }

    // Tick of Timer_Tx.
    void Timer_TxTimer();

private:
    TLedCheck &LED_Comport;
    TLedCheck &LED_TxD;
    QCheckBox *CB_TX_en = nullptr;
    TLogView *Memo_TX = nullptr;
    std::vector<std::function<void(const QString &)>> sentLineObservers_;
    QByteArray lineEnd_ = LineEnds::txBytes(TxLineEnd::Cr);
};
