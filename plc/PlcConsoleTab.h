// SPDX-License-Identifier: MIT
#pragma once
// The "SPS / uBasic" tab: a console for a PLC board and two BASIC boards:
// program editing, loading, saving and upload, interpreter commands, the
// console's own receive log and the run-state lamp.
//
// The tab's whole state is the state of its controls: the selected target is
// the selected radio button, the console is on while SPS_enable is checked.

#include <QByteArray>
#include <QByteArrayList>
#include <QWidget>
#include <array>

#include "link/RxSink.h"
#include "plc/TargetProfiles.h"
#include "plc/NumberedTextEdit.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class SerialLink;
class TFileDialog;
class TLedCheck;
class TLogView;

class PlcConsoleTab : public QWidget, public RxLineSink {
    Q_OBJECT
public:
    PlcConsoleTab(SerialLink &link, TFileDialog &openDialog, TFileDialog &saveDialog, QWidget *parent = nullptr);

    // Top row: the target, the console switch and the target's hint
    QRadioButton *RB_SPS;
    QRadioButton *RB_uBasic;
    QRadioButton *RB_uBasic2;
    QCheckBox *SPS_enable;
    QLabel *Label20;
    // Program side
    QGroupBox *GroupBox19;
    NumberedTextEdit *SPS_AWL; // with line numbers; the line of an AWL error marked
    QLabel *AWL_Error;         // under it: the board's last AWL error, at the box's line
    QFrame *Panel11; // three rows of buttons; its height decides how many are seen
    QPushButton *Btn_AWL_Load;      // row 1
    QPushButton *Btn_AWL_Save;
    QPushButton *Btn_AWL_Send;
    QPushButton *Btn_SPS_Stop;
    QLineEdit *ED_BASIC_CMD;        // row 2
    QPushButton *Btn_BasicCmd_Send;
    QPushButton *Btn_B_Run;         // row 3
    QPushButton *Btn_B_Exit;
    QPushButton *Btn_B_Load;
    QPushButton *Btn_B_List;
    QPushButton *Btn_B_New;
    QSplitter *Splitter2;
    // RX side
    QGroupBox *GroupBox20;
    TLogView *SPS_RX;
    QPushButton *Btn_SPS_Clr;
    QPushButton *Btn_Prg_Save;
    TLedCheck *LED_SPS;
    QLabel *Label19;
    // The default programs of the three targets (hidden, never written)
    QPlainTextEdit *Memo_AWL;
    QPlainTextEdit *Memo_Basic;
    QPlainTextEdit *Memo_Basic2;

    void SPS_enableClick();
    void RB_SPSClick();
    void RB_uBasicClick();
    void RB_uBasic2Click();
    void Btn_AWL_LoadClick();
    void Btn_AWL_SaveClick();
    void Btn_AWL_SendClick();
    // One program line: its bytes, then CR LF; an empty line is CR LF alone.
    // Like the upload, it runs while the window lives and is refused while
    // another send runs.
    void sendAWL(const QString &line);
    void Btn_SPS_StopClick();
    void Btn_BasicCmd_SendClick();
    void Btn_B_RunClick();
    void Btn_B_ExitClick();
    void Btn_B_LoadClick();
    void Btn_B_ListClick();
    void Btn_B_NewClick();
    void Btn_SPS_ClrClick();
    void Btn_Prg_SaveClick();

    // The status decoder: every completed received line while enabled.
    void command2(const QByteArray &line);
    // Reception: while SPS_enable is checked, each line goes into SPS_RX, then
    // to command2.
    void takeLine(const QByteArray &line, const RxArrival &arrival) override;
    // An AWL answer: an error marks the box's line it names, "AWL OK" clears it.
    void showAwlAnswer(const QByteArray &line);
    void startupDefaults();

    // While on ("Vor dem Überschreiben fragen"), a target switch or "Load"
    // that would drop edits of the program box not saved asks first.
    void setAskBeforeDropping(bool on) { askBeforeDropping_ = on; }
    static QString awlErrorText(int boxLine, const QString &what)
    {
        return QString::fromUtf8("AWL-Fehler in Zeile %1: %2").arg(boxLine).arg(what);
    }
    static QString dropQuestion() { return QString::fromUtf8("Änderungen verwerfen?"); }

    // The program box's text: Latin-1, lines separated by CR LF.
    QByteArray programText() const;

private:
    void buildControls();
    void buildLayout();
    void wireHandlers();
    void applyProfile(Target target, const QPlainTextEdit &store);
    void upload(const QByteArrayList &lines);
    void setPanelHeight(int height);
    // Whether the program box may be replaced: nothing unsaved, or "Ja".
    bool mayDropEdits() const;
    // A target the user picked: shown, or the one shown before picked again.
    void chooseTarget(QRadioButton *target, void (PlcConsoleTab::*show)());
    // The fourteen controls that work only while the console is on, in the
    // order they are switched.
    std::array<QWidget *, 14> consoleControls() const;

    SerialLink &link_;
    TFileDialog &OpenDialog1;
    TFileDialog &SaveDialog1;
    QRadioButton *targetShown_ = nullptr;
    bool askBeforeDropping_ = false;
};
