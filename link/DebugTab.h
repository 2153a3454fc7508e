// SPDX-License-Identifier: MIT
#pragma once
// The "Debug" tab: a command field with "Send", the transmit log on the left
// and the receive log on the right of a splitter, each with its bar of
// controls, and the receive time-stamp option. In the command field Return
// does what "Send" does, and Up and Down walk through the commands sent. The
// receive log can also be written to a log file as it grows ("Log-Datei").

#include <QWidget>
#include <functional>
#include <optional>

#include "base/KError.h"
#include "link/CommandHistory.h"
#include "wire/LineEnds.h"
#include "link/RxSink.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class ScriptWindow;
class MacroButtons;
class SerialLink;
class TFileDialog;
class TLogFile;
class TLogView;

class DebugTab : public QWidget, public RxLineSink {
    Q_OBJECT
public:
    DebugTab(SerialLink &link, TFileDialog &saveDialog, QWidget *parent = nullptr);

    // "Kommando"
    QLineEdit *Edit_TX;
    QPushButton *Btn_Send;
    QLabel *Label70;
    QComboBox *CB_TxEol; // "Zeilenende" of the lines sent: "CR" at start, "LF", "CR LF"
    // "Skript…" beside the command field: shows the script window.
    QPushButton *Btn_Script;
    ScriptWindow *scriptWindow; // "Skript", a window of its own
    // "\x-Escapes": a command line takes \r \n \t \\ \xNN; a line with a
    // bad escape is marked and not sent. Unticked at start.
    QCheckBox *CB_Escapes;
    // Btn_Macro1 … Btn_Macro8 under the command field: each sends its line
    // through sendCommandLine.
    MacroButtons *Macros;
    // "Settings"
    QCheckBox *CB_RX_TS;
    // "in der Zeile": the time stamp in front of the line it belongs to
    // ("14:28:08.010 ERROR: …"), in the log and its log file, instead of a
    // line of its own. Unticked at start.
    QCheckBox *CB_RX_TS_Inline;
    QComboBox *CB_RxEol; // "Zeilenende" of the lines received: "CR" at start, "LF", "CR oder LF"
    // "TX im Empfangs-Puffer": every command line sent also goes into the
    // receive log, as "> " + the text, in time order with the answers.
    QCheckBox *CB_TX_in_RX;
    // "Sende-Puffer"
    TLogView *Memo_TX;
    QCheckBox *CB_TX_en;
    QPushButton *Btn_TX_CLR;
    // "Empfangs-Puffer"
    TLogView *Memo_RX;
    QCheckBox *CB_RX_en;
    QPushButton *Btn_RX_CLR;
    QPushButton *Btn_RX_Save;
    QCheckBox *CB_RX_Log; // "Log-Datei": every line from now on also goes to a file
    QSplitter *Splitter1;
    QLabel *Label71;

    void Btn_SendClick();
    void Btn_ScriptClick();
    // Sends a command line as the command field does (its escapes decoded
    // while CB_Escapes is ticked); true when it went out.
    bool sendCommandLine(const QString &typed);
    void Btn_TX_CLRClick();
    void Btn_RX_CLRClick();
    void Btn_RX_SaveClick();
    void CB_RX_LogClick();
    // At the program's end: the log file's last lines written out and the
    // file closed; its failure returned, to be told on the way out.
    std::optional<KError> closeLogFileAtExit();

    // Reception: each line into the receive log while CB_RX_en is checked,
    // under a line with its time of arrival while CB_RX_TS is checked too.
    void takeLine(const QByteArray &line, const RxArrival &arrival) override;

    const CommandHistory &history() const { return history_; }

    // Which received bytes end a line, whenever CB_RxEol changes (wired to
    // the receive dispatcher).
    std::function<void(RxLineEnd)> onRxLineEnd;

    // A command line went out: into the receive log while CB_TX_in_RX and
    // CB_RX_en are checked, under its time stamp while CB_RX_TS is checked.
    void logSentLine(const QString &text);
    // The device went away, or was opened again by itself: under the same
    // condition, a line "# <time> <what>: <path>".
    void logPortEvent(const QString &what, const QString &path);
    static QString wentAwayText() { return QString::fromUtf8("Gerät weg"); }
    static QString emptyLogHint() { return QString::fromUtf8("Empfang aus: „enable“ ankreuzen"); }
    static QString reopenedText() { return QString::fromUtf8("wieder geöffnet"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A line of this log's own (not a received one), with the time stamp
    // the boxes ask for.
    void appendOwnLine(int msecsSinceMidnight, const QByteArray &line);

    CommandHistory history_;
    SerialLink &link_;
    TFileDialog &SaveDialog1;
    TLogFile *rxLogFile_;
};
