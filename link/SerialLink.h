// SPDX-License-Identifier: MIT
#pragma once
// The sending side of the serial link, shared by every tab: the port lamp as
// the record that the port is open, the transmit indication (TxD lamp and its
// 100 ms off-timer), command lines (sendV24) with the transmit log, and the
// one send that may run at a time (a file, a program upload: SendJob), which
// leaves the window alive.
//
// Command lines go out as a send does, without waiting for the driver: each
// is queued (CommandQueue) and written as the driver takes it, in order, a
// line added meanwhile after the ones before. Nearly always the driver takes
// a line at once, within sendV24. A line the driver has not taken within its
// write time-out fails with its box; the lines after it are dropped and
// commandLinesFailed() lets cyclic senders stop.
//
// No two sends interleave: while one runs, another send and every command
// line is refused with a note in the status bar (sendRefused) and writes
// nothing; while command lines wait for the driver, a send is refused too.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "wire/CommandQueue.h"
#include "wire/LineEnds.h"
#include "wire/SendJob.h"
#include "base/TPrecTimer.h"

class QCheckBox;
class TComPortN;
class TLedCheck;
class TLogView;

class SerialLink : public QObject {
    Q_OBJECT
public:
    SerialLink(TComPortN &port, TLedCheck &portLamp, TLedCheck &txLamp);
    ~SerialLink() override;

    TComPortN &ComPort;
    // The TxD lamp's off-timer: 100 ms, one-shot.
    TPrecTimer Timer_Tx{QStringLiteral("Timer_Tx"), 100, false};

    // Every sender tests this lamp, and only this lamp, before it writes.
    bool portLampOn() const;
    // LED_TxD on and Timer_Tx enabled, before the first byte is written.
    void txIndication();

    // Sends text + its line end (CR unless another is chosen) when the text
    // is not empty and the port lamp is on, and logs the text when the
    // transmit log is enabled once the driver has taken the line; true when
    // it was taken or waits for the driver, false when it was not sent or
    // its write failed at once. A line not sent says why (sendRefused):
    // the port is closed, a lost device is waited for, a send runs. The
    // first line after a cancelled send that left part of its bytes on the
    // board starts with the line end, which ends the board's half line.
    bool sendV24(const QString &text);
    // Whether a lost device is waited for (the port lamp is off then).
    std::function<bool()> deviceAwaited;
    // Command lines wait for the driver.
    bool linesWaiting() const { return lineJob_ != nullptr; }
    void setLineEnd(TxLineEnd end) { lineEnd_ = LineEnds::txBytes(end); }
    void setTransmitLog(QCheckBox *enable, TLogView *log);
    // Called with the text of every command line sendV24 wrote, once the
    // driver has taken all of it (the receive log's copy of what was sent,
    // what a restarted board is told again).
    void addSentLineObserver(std::function<void(const QString &text)> observer)
    {
        sentLineObservers_.push_back(std::move(observer));
    }

    // Starts a send of the source's bytes unless one runs; then it is refused
    // (what names it in the note) and false returned. onEnded runs when the
    // send has ended, also when that happens before startSend returns.
    using Ended = std::function<void(SendJob::Outcome)>;
    bool startSend(const QString &what, std::unique_ptr<SendSource> source, Ended onEnded = {});
    bool sending() const { return job_ != nullptr; }
    // Stops the running send, if any ("Abbrechen", Escape, "Close", closing
    // the window), and drops the command lines that wait.
    void cancelSend();

    // "<what> nicht gesendet: <why>"
    static QString notSentText(const QString &what, const QString &why);
    // "<what> nicht gesendet: ein Senden läuft"
    static QString refusedText(const QString &what);

    // Tick of Timer_Tx.
    void Timer_TxTimer();

signals:
    void sendStarted(qint64 total);
    void sendProgressed(qint64 taken, qint64 total);
    void sendEnded(SendJob::Outcome outcome, qint64 taken, qint64 total);
    void sendRefused(const QString &note);
    // A command line failed (time-out or write failure; its box is shown):
    // what sends lines by itself stops.
    void commandLinesFailed();

private:
    void jobEnded(SendJob::Outcome outcome);
    void linesEnded(SendJob::Outcome outcome);
    void lineSent(const QString &text);

    TLedCheck &LED_Comport;
    TLedCheck &LED_TxD;
    QCheckBox *CB_TX_en = nullptr;
    TLogView *Memo_TX = nullptr;
    std::vector<std::function<void(const QString &)>> sentLineObservers_;
    QByteArray lineEnd_ = LineEnds::txBytes(TxLineEnd::Cr);
    SendJob *job_ = nullptr; // the running send
    Ended onEnded_;
    SendJob *lineJob_ = nullptr;     // the command lines on their way
    CommandQueue *lines_ = nullptr;  // its source, while it runs
    SendJob::Outcome linesOutcome_ = SendJob::Outcome::Finished; // of the last line send
    bool endHalfLine_ = false; // a cancelled send left part of a line on the board
};
