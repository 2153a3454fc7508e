// SPDX-License-Identifier: MIT
#pragma once
// The main window. It owns the port, the two shared file dialogs and the six
// tabs (with the six timers: each belongs to the part that drives it), and
// holds the wiring between them: the receive dispatcher's consumers, the
// interlocks between the cyclic activities of different tabs, and the
// start-up defaults.

#include <QMainWindow>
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
    // the port closed, then the event loop ends with status 0, and what the
    // window owns is written out as it goes (the log file).
    void endProgram();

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
    bool started_ = false;
    StartPort startPort_;
    QString settingsPath_;
};
