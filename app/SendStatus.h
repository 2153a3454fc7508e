// SPDX-License-Identifier: MIT
#pragma once
// The running send in the status bar: its progress in the last panel, the
// button "Abbrechen" (Btn_CancelSend) beside it, and Escape in the window,
// which stop it (Escape only where the focused widget has no use of its own
// for it: in a find bar it closes the bar). A send that ends within kShowAfterMs shows nothing (a
// cyclic send every 10 ms would make the bar flicker); Escape stops it all
// the same. A refused command or send adds its note to the progress at
// once. A send the user stopped leaves "Senden abgebrochen nach N von M
// Bytes" in the panel for kNoteMs, or until the next send starts.
//
// The times are the displays' (the frame clock), not the program's timers.

#include <QObject>
#include <QString>
#include <memory>

#include "wire/SendJob.h"

class ClockTimer;
class QPushButton;
class QShortcut;
class QWidget;
class SerialLink;
class TStatusBar;

class SendStatus : public QObject {
    Q_OBJECT
public:
    SendStatus(SerialLink &link, TStatusBar &bar, QWidget &window);
    ~SendStatus() override;

    QPushButton *Btn_CancelSend;

    static constexpr int kShowAfterMs = 500;
    static constexpr int kRefreshMs = 100;
    static constexpr int kNoteMs = 10000;

private:
    void started(qint64 total);
    void ended(SendJob::Outcome outcome, qint64 taken, qint64 total);
    void refused(const QString &note);
    void refresh();
    void showNote(const QString &note);

    SerialLink &link_;
    TStatusBar &bar_;
    QShortcut *escape_;
    std::unique_ptr<ClockTimer> refresh_;
    std::unique_ptr<ClockTimer> noteEnd_;
    qint64 taken_ = 0;
    qint64 total_ = 0;
    QString refusal_;   // the last refusal during this send
    bool shown_ = false; // the progress is in the panel
};
