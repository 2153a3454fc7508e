// SPDX-License-Identifier: MIT
#pragma once
// "Skript": a window of its own (not modal) beside the main window that runs
// a script against the open port while the window goes on: the script's
// file (typed, or chosen with "Öffnen"), "Start" and "Stopp", its steps with
// their state (waiting, running, passed, failed with the reason and the
// script's line) and the time it has run. The script's command lines go the command
// field's way; the user's own lines go out between them.
//
// "Stopp" ends the script at once and cancels its running send. A script
// that cannot be loaded (a syntax error) reaches the error box with its
// line; nothing is sent then.

#include <QWidget>
#include <memory>

#include "base/TPrecTimer.h"
#include "script/ScriptResults.h"
#include "widgets/UiSeam.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class LinkScriptPort;
class RxLineSink;
class ScriptEngine;
class SerialLink;

class ScriptWindow : public QWidget {
    Q_OBJECT
public:
    explicit ScriptWindow(SerialLink &link, QWidget *parent = nullptr);
    ~ScriptWindow() override;

    QLineEdit *ED_ScriptFile;
    QPushButton *Btn_ScriptOpen;
    QPushButton *Btn_ScriptRun;
    QPushButton *Btn_ScriptStop;
    QTreeWidget *TV_ScriptSteps; // "Schritt", "Zustand", "Zeit", "Grund"
    QLabel *LB_ScriptTime;       // the time the script has run
    QLabel *LB_ScriptResult;     // how the last run ended
    // Ticks while a script runs: the time shown.
    TPrecTimer Timer_Script{QStringLiteral("Timer_Script"), 100, true};

    // The dispatcher's consumer of received lines for the script.
    RxLineSink &lines();
    bool running() const;

    void Btn_ScriptOpenClick();
    void Btn_ScriptRunClick();
    void Btn_ScriptStopClick();

    // "wartet" (for a line, a time, a send), "läuft", "bestanden",
    // "fehlgeschlagen"
    static QString stateText(ScriptStep::State state);

private:
    void showStep(int index);
    void ended(ScriptOutcome outcome);
    void showTime();

    std::unique_ptr<LinkScriptPort> port_;
    std::unique_ptr<ScriptEngine> engine_;
    TFileDialog OpenDialog{TFileDialog::Kind::Open};
};
