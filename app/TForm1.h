// SPDX-License-Identifier: MIT
#pragma once
// The main window. It owns the port, the two shared file dialogs and the six
// tabs (with the six timers: each belongs to the part that drives it), and
// holds the wiring between them: the receive dispatcher's consumers, the
// interlocks between the cyclic activities of different tabs, and the
// start-up defaults.

#include <QMainWindow>
#include <functional>
#include <memory>

#include "app/StartPort.h"
#include "base/AppInfo.h"
#include "widgets/UiSeam.h"

class QLabel;
class QPushButton;
class QTabWidget;
class ComSettingsTab;
class DebugTab;
class PlcConsoleTab;
class ReceiveFileTab;
class RxDispatcher;
class SendFileTab;
class SendStatus;
class SerialLink;
class SharedLines;
class TComPortN;
class TerminalTab;
class TLedCheck;
class TPrecTimer;
class TStatusBar;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    static QString caption() { return AppInfo::caption(); }
    // Added to the port's state in the status bar when "Close" or a lost
    // device ended a running toggle.
    static QString toggleStoppedNote() { return QStringLiteral(" / Toggle beendet"); }

    // Frame
    QLabel *Label1;
    TLedCheck *LED_Comport;
    TLedCheck *LED_TxD;
    TLedCheck *LED_RxD;
    QTabWidget *PC_Main;
    TStatusBar *StatusBar;
    // Beside the progress in the status bar while a send runs: stops it.
    QPushButton *Btn_CancelSend;
    SendStatus *sendStatus;

    // Components without a place on a tab
    TComPortN *ComPort;
    // The timers by name; each is owned by the part that drives it (the link,
    // the dispatcher, the file sender, the GPIO and ADC pages).
    TPrecTimer *Timer_Tx;
    TPrecTimer *Timer_Rx;
    TPrecTimer *Timer_Repeat;
    TPrecTimer *GPIO_Repeat;
    TPrecTimer *Toggle_Repeat;
    TPrecTimer *ADC_Repeat;
    TFileDialog OpenDialog1{TFileDialog::Kind::Open};
    TFileDialog SaveDialog1{TFileDialog::Kind::Save};

    // The tabs, in their order on PC_Main
    ComSettingsTab *comSettings;
    DebugTab *debug;
    SendFileTab *sendFile;
    ReceiveFileTab *receiveFile;
    TerminalTab *terminal;
    PlcConsoleTab *plc;

    SerialLink &link() { return *link_; }
    RxDispatcher &rx() { return *rx_; }

    // Sets the start-up defaults; runs once, when the window first becomes
    // active (or is first shown), before any user action is handled.
    void FormActivate();
    bool started() const { return started_; }

    // Ends the program as closing the window does (a signal asked for it):
    // the settings kept, the port closed, the log file written out; what
    // failed on the way goes to standard error, as no one may be at the
    // screen.
    void endProgram();
    // Called once the window has closed and told what failed on the way out
    // (in the error box, or on standard error when a signal ended it), with
    // the exit status: 0, or ExitFailures::kFailedStatus. The program ends
    // its event loop there.
    void setOnEnded(std::function<void(int status)> onEnded) { onEnded_ = std::move(onEnded); }

    // A port to open once the start-up defaults are set (the command line's
    // --port and --baud); set it before the window is shown.
    void setStartPort(const StartPort &start) { startPort_ = start; }
    // Where the settings are kept while "Einstellungen merken" is checked
    // (the program's is SettingsStore::defaultPath()); set it before the
    // window is shown. Without one nothing is read or kept.
    void setSettingsPath(const QString &path) { settingsPath_ = path; }

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFrame();
    void wireReception();
    void wireInterlocks();
    void wireFieldMarks();
    void ensureStarted();
    void fitToScreen();

    std::unique_ptr<SerialLink> link_;
    std::unique_ptr<RxDispatcher> rx_;
    std::shared_ptr<SharedLines> receivedLines_; // the lines of the receive log and the console's log
    bool started_ = false;
    StartPort startPort_;
    QString settingsPath_;
    bool endingBySignal_ = false;
    bool ended_ = false;
    std::function<void(int)> onEnded_;
};
