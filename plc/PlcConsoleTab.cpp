// SPDX-License-Identifier: MIT
#include "plc/PlcConsoleTab.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <vector>

#include "link/SerialLink.h"
#include "widgets/Widgets.h"
#include "base/AppInfo.h"
#include "base/Files.h"
#include "base/Prefix.h"
#include "widgets/SnapshotSave.h"
#include "widgets/Handlers.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "widgets/UiSeam.h"
#include "plc/AwlErrorLine.h"
#include "plc/NumberedTextEdit.h"
#include "plc/ProgramBox.h"
#include "plc/ProgramFile.h"
#include "wire/ProgramLines.h"
#include "wire/ProgramUpload.h"

namespace {

// Runs a console tab for three boards: a program is edited and sent over the serial link, and the
// answers are logged and decoded. The constructor makes the controls first, because layout and
// handlers use their pointers. A picked target passes through chooseTarget to applyProfile, which
// replaces program, captions and panel height together. Received lines enter at takeLine, which
// logs them before the lamp and the error mark are updated. The box's modified flag ties loading,
// saving and target switches together: it tells mayDropEdits whether edits would be lost.
QPushButton *button(const char *caption, const char *name)
{
    return named(new QPushButton(QLatin1String(caption)), name);
}

// The button panel: rows of a fixed height stacked from the top. The panel's
// own height decides how many rows are seen; rows below it are cut off, not
// moved or squeezed.
class ButtonRows : public QFrame {
public:
    // Stretch factors pair with the controls in order, and a control beyond the list gets 0. With
    // {1, 0} the first control takes the spare width; with an empty list a stretch at the end
    // takes it, so the controls stay together at the left.
    void addRow(std::initializer_list<QWidget *> controls, std::initializer_list<int> stretch)
    {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 4, 6, 4);
        auto factor = stretch.begin();
        for (QWidget *w : controls)
            layout->addWidget(w, factor != stretch.end() ? *factor++ : 0);
        if (stretch.size() == 0)
            layout->addStretch(1);
        rows_.push_back(row);
        placeRows();
    }

    // The width fits the widest row, but the height is 0, so the rows never keep the panel from
    // being made shorter than they are.
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (const QWidget *row : rows_)
            width = qMax(width, row->minimumSizeHint().width());
        return {width, 0};
    }
    QSize sizeHint() const override { return {minimumSizeHint().width(), height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        placeRows();
    }

private:
    // No layout manages the rows, so this must run after each added row and each resize. Row 2
    // (the third) sits at twice rowHeight even when the panel ends above it.
    void placeRows()
    {
        for (size_t i = 0; i < rows_.size(); ++i)
            rows_[i]->setGeometry(0, int(i) * PanelRows::rowHeight, width(), PanelRows::rowHeight);
    }
    std::vector<QWidget *> rows_;
};

// Without wrapping, a long program line stays on one row and is reached with the scroll bar, so
// rows and program lines match one to one. The default type serves the hidden stores; the visible
// box passes NumberedTextEdit.
template <class Box = QPlainTextEdit>
Box *textBox(const char *name)
{
    auto *box = named(new Box, name);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return box;
}

// The default extension and filter every file handler of the tab sets.
void prepareTextDialog(TFileDialog &dialog)
{
    // The dialogs come from outside the tab, so both settings are made again before each Execute
    // instead of being relied on from an earlier use.
    dialog.DefaultExt = QStringLiteral(".txt");
    dialog.Filter = QStringLiteral("Text-Files (*.txt)|*.txt");
}

// Status lines of the boards: a line beginning with the text sets the lamp.
struct StatusText {
    QByteArrayView prefix;
    bool lampOn;
};
// command2 takes the first entry that matches. None of these texts begins with another, so their
// order does not matter now; a new entry that starts like an existing one must stand before it if
// it is the longer.
constexpr StatusText kStatusTexts[] = {
    {"SPS_AKTIV", true},
    {"SPS_OFFLINE", false},
    {"[Run-Mode]", true},
    {"[Standby-Mode]", false},
};

} // namespace

// The link and both dialogs are kept as references, so they must outlive the tab.
PlcConsoleTab::PlcConsoleTab(SerialLink &link, TFileDialog &openDialog, TFileDialog &saveDialog, QWidget *parent)
    : QWidget(parent), link_(link), OpenDialog1(openDialog), SaveDialog1(saveDialog)
{
    buildControls();
    buildLayout();
    wireHandlers();
}

void PlcConsoleTab::buildControls()
{
    const TargetProfile &start = targetProfile(Target::Sps);

    RB_SPS = named(new QRadioButton(QStringLiteral("STM32-SPS")), "RB_SPS");
    RB_uBasic = named(new QRadioButton(QStringLiteral("XMC-Vesto")), "RB_uBasic");
    RB_uBasic2 = named(new QRadioButton(QStringLiteral("STM32F429-BASIC")), "RB_uBasic2");
    RB_SPS->setChecked(true);
    SPS_enable = named(new QCheckBox(QStringLiteral("enable")), "SPS_enable");
    wantLinesWhileChecked(SPS_enable);
    Label20 = named(textLabel(start.hint), "Label20");

    SPS_AWL = textBox<NumberedTextEdit>("SPS_AWL");
    AWL_Error = named(new QLabel, "AWL_Error");
    // The label shows text that came from the board. As plain text, a '<' in it stays a character
    // instead of starting markup.
    AWL_Error->setTextFormat(Qt::PlainText);
    AWL_Error->setWordWrap(true);
    AWL_Error->setStyleSheet(QStringLiteral("color: #c00000;"));
    AWL_Error->hide();
    Memo_AWL = textBox("Memo_AWL");
    Memo_Basic = textBox("Memo_Basic");
    Memo_Basic2 = textBox("Memo_Basic2");
    setBoxText(*Memo_AWL, targetProfile(Target::Sps).program);
    setBoxText(*Memo_Basic, targetProfile(Target::XmcBasic).program);
    setBoxText(*Memo_Basic2, targetProfile(Target::F429Basic).program);
    // The first program is copied from the store, so the box starts with the program that belongs
    // to RB_SPS, the button checked above.
    setBoxText(*SPS_AWL, boxText(*Memo_AWL));
    // The stores go into no layout. The parent makes the tab delete them, and hiding keeps them
    // from appearing on top of the page when the tab is shown.
    for (QPlainTextEdit *store : {Memo_AWL, Memo_Basic, Memo_Basic2}) {
        store->setParent(this);
        store->hide();
    }

    Btn_AWL_Load = button("Load", "Btn_AWL_Load");
    Btn_AWL_Save = button("Save", "Btn_AWL_Save");
    Btn_AWL_Send = button("Send", "Btn_AWL_Send");
    Btn_SPS_Stop = button("Stop", "Btn_SPS_Stop");
    // applyProfile and the row toggle later put longer captions on this button. One and a half
    // times the hint for "Stop" leaves room: 80 pixels become 120.
    Btn_SPS_Stop->setMinimumWidth(Btn_SPS_Stop->sizeHint().width() * 3 / 2);
    ED_BASIC_CMD = named(new QLineEdit(QStringLiteral("TERMINAL 1")), "ED_BASIC_CMD");
    Btn_BasicCmd_Send = button("Send", "Btn_BasicCmd_Send");
    Btn_B_Run = button("RUN", "Btn_B_Run");
    Btn_B_Exit = button("EXIT", "Btn_B_Exit");
    Btn_B_Load = button("LOAD", "Btn_B_Load");
    Btn_B_List = button("LIST", "Btn_B_List");
    Btn_B_New = button("NEW", "Btn_B_New");

    SPS_RX = new TLogView(QStringLiteral("SPS_RX"));
    Btn_SPS_Clr = button("CLR", "Btn_SPS_Clr");
    Btn_Prg_Save = button("Save", "Btn_Prg_Save");
    LED_SPS = new TLedCheck(QStringLiteral("LED_SPS"), QStringLiteral("Activ"));
    Label19 = named(textLabel(QStringLiteral("Fensteraufteilung kann per Maus angepasst werden")), "Label19");
    Label19->setAlignment(Qt::AlignCenter);

    // The switch starts unchecked, so the controls start disabled to agree with it;
    // SPS_enableClick changes both together from then on.
    for (QWidget *control : consoleControls())
        control->setEnabled(false);
}

void PlcConsoleTab::buildLayout()
{
    auto *targets = new QWidget; // the radio buttons' own parent makes them one group
    auto *targetRow = new QHBoxLayout(targets);
    targetRow->setContentsMargins(0, 0, 0, 0);
    targetRow->addWidget(RB_SPS);
    targetRow->addWidget(RB_uBasic);
    targetRow->addWidget(RB_uBasic2);
    auto *top = new QHBoxLayout;
    top->addWidget(targets);
    top->addStretch(1);
    top->addWidget(SPS_enable);

    GroupBox19 = named(new QGroupBox(targetProfile(Target::Sps).groupCaption), "GroupBox19");
    auto *programLayout = new QVBoxLayout(GroupBox19);
    programLayout->addWidget(SPS_AWL);
    programLayout->addWidget(AWL_Error);

    auto *rows = new ButtonRows;
    rows->addRow({Btn_AWL_Load, Btn_AWL_Save, Btn_AWL_Send, Btn_SPS_Stop}, {});
    rows->addRow({ED_BASIC_CMD, Btn_BasicCmd_Send}, {1, 0});
    rows->addRow({Btn_B_Run, Btn_B_Exit, Btn_B_Load, Btn_B_List, Btn_B_New}, {});
    Panel11 = named(rows, "Panel11");
    setPanelHeight(PanelRows::three); // as defined; the start-up defaults show one row

    auto *programSide = new QWidget;
    auto *programSideLayout = new QVBoxLayout(programSide);
    programSideLayout->setContentsMargins(0, 0, 0, 0);
    // Only the program group stretches, so height the button panel gives up goes to the program
    // box.
    programSideLayout->addWidget(GroupBox19, 1);
    programSideLayout->addWidget(Panel11, 0);

    GroupBox20 = named(new QGroupBox(QStringLiteral("RX")), "GroupBox20");
    auto *rxLayout = new QVBoxLayout(GroupBox20);
    rxLayout->addWidget(SPS_RX);
    auto *rxBar = new QHBoxLayout;
    rxBar->addWidget(Btn_SPS_Clr);
    rxBar->addWidget(Btn_Prg_Save);
    rxBar->addSpacing(12);
    rxBar->addWidget(LED_SPS);
    rxBar->addStretch(1);
    auto *rxSide = new QWidget;
    auto *rxSideLayout = new QVBoxLayout(rxSide);
    rxSideLayout->setContentsMargins(0, 0, 0, 0);
    rxSideLayout->addWidget(GroupBox20, 1);
    rxSideLayout->addLayout(rxBar);

    Splitter2 = named(new QSplitter(Qt::Horizontal), "Splitter2");
    Splitter2->addWidget(programSide);
    Splitter2->addWidget(rxSide);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 1);
    // Neither side can be dragged down to nothing, so program and log both stay reachable.
    Splitter2->setChildrenCollapsible(false);

    auto *page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addWidget(Label20);
    page->addWidget(Splitter2, 1);
    page->addWidget(Label19);
}

void PlcConsoleTab::wireHandlers()
{
    onCheckChange(SPS_enable, [this] { SPS_enableClick(); });
    // This must agree with the button checked in buildControls: chooseTarget goes back to it when
    // the user keeps the edits on the very first switch.
    targetShown_ = RB_SPS;
    onUserSelect(RB_SPS, [this] { chooseTarget(RB_SPS, &PlcConsoleTab::RB_SPSClick); });
    onUserSelect(RB_uBasic, [this] { chooseTarget(RB_uBasic, &PlcConsoleTab::RB_uBasicClick); });
    onUserSelect(RB_uBasic2, [this] { chooseTarget(RB_uBasic2, &PlcConsoleTab::RB_uBasic2Click); });
    onClick(Btn_AWL_Load, [this] { Btn_AWL_LoadClick(); });
    onClick(Btn_AWL_Save, [this] { Btn_AWL_SaveClick(); });
    onClick(Btn_AWL_Send, [this] { Btn_AWL_SendClick(); });
    onClick(Btn_SPS_Stop, [this] { Btn_SPS_StopClick(); });
    onClick(Btn_BasicCmd_Send, [this] { Btn_BasicCmd_SendClick(); });
    onClick(Btn_B_Run, [this] { Btn_B_RunClick(); });
    onClick(Btn_B_Exit, [this] { Btn_B_ExitClick(); });
    onClick(Btn_B_Load, [this] { Btn_B_LoadClick(); });
    onClick(Btn_B_List, [this] { Btn_B_ListClick(); });
    onClick(Btn_B_New, [this] { Btn_B_NewClick(); });
    onClick(Btn_SPS_Clr, [this] { Btn_SPS_ClrClick(); });
    onClick(Btn_Prg_Save, [this] { Btn_Prg_SaveClick(); });
}

// One list serves both the disabled start and the switch. The size is part of the type: an entry
// taken out without lowering 14 leaves a null pointer at the end, which the loops would call
// setEnabled on.
std::array<QWidget *, 14> PlcConsoleTab::consoleControls() const
{
    return {SPS_AWL,      Btn_AWL_Load, Btn_AWL_Save, Btn_AWL_Send,      Btn_SPS_Stop,
            Btn_SPS_Clr,  Btn_Prg_Save, ED_BASIC_CMD, Btn_BasicCmd_Send, Btn_B_Run,
            Btn_B_Exit,   Btn_B_Load,   Btn_B_List,   Btn_B_New};
}

void PlcConsoleTab::startupDefaults() { setPanelHeight(PanelRows::one); }

void PlcConsoleTab::setPanelHeight(int height)
{
    Panel11->setFixedHeight(height);
    // The layout follows with its next pass; the panel has its height at once.
    Panel11->resize(Panel11->width(), height);
}

QByteArray PlcConsoleTab::programText() const { return boxText(*SPS_AWL); }

// --- Console switch and targets ----------------------------------------------

void PlcConsoleTab::SPS_enableClick()
{
    const bool on = SPS_enable->isChecked();
    for (QWidget *control : consoleControls())
        control->setEnabled(on);
    // The targets work the other way round: they can be picked only while the console is off, so
    // the board type stays fixed while lines are sent and received.
    for (QRadioButton *target : {RB_SPS, RB_uBasic, RB_uBasic2})
        target->setEnabled(!on);
}

bool PlcConsoleTab::mayDropEdits() const
{
    // Without the option, or with nothing edited, the answer is yes and no question appears.
    // Callers must ask before they change anything, since the box cannot be brought back
    // afterwards.
    if (!askBeforeDropping_ || !SPS_AWL->document()->isModified())
        return true;
    return ui().askYesNo(AppInfo::title(), dropQuestion());
}

// The picked button is already checked when this runs. A refusal therefore checks the earlier one
// again, which unchecks the new one because they form one group. targetShown_ moves on only once
// the switch is accepted.
void PlcConsoleTab::chooseTarget(QRadioButton *target, void (PlcConsoleTab::*show)())
{
    if (!mayDropEdits()) {
        targetShown_->setChecked(true); // box and target stay as they were
        return;
    }
    targetShown_ = target;
    (this->*show)();
}

void PlcConsoleTab::RB_SPSClick() { applyProfile(Target::Sps, *Memo_AWL); }
void PlcConsoleTab::RB_uBasicClick() { applyProfile(Target::XmcBasic, *Memo_Basic); }
void PlcConsoleTab::RB_uBasic2Click() { applyProfile(Target::F429Basic, *Memo_Basic2); }

// The store is read and not written, so going to another target and back brings the default
// program again, not the edited one.
void PlcConsoleTab::applyProfile(Target target, const QPlainTextEdit &store)
{
    const TargetProfile &profile = targetProfile(target);
    Label20->setText(profile.hint);
    GroupBox19->setTitle(profile.groupCaption);
    setPanelHeight(profile.panelHeight);
    // The edited program is replaced without a question.
    setBoxText(*SPS_AWL, ProgramLines::joinTerminated(ProgramLines::split(boxText(store))));
    // mayDropEdits reads this flag; a program just put in by the tab counts as unedited.
    SPS_AWL->document()->setModified(false);
    // Caption and panel height must come from the same profile, because Btn_SPS_StopClick reads
    // the caption to learn whether row 3 is shown.
    Btn_SPS_Stop->setText(profile.stopCaption);
    Btn_SPS_Stop->setVisible(profile.stopVisible);
}

// --- Upload and commands ------------------------------------------------------

void PlcConsoleTab::Btn_AWL_SendClick()
{
    // The old error belongs to the program sent before. It goes away before the new upload, so a
    // mark seen afterwards comes from a new answer.
    SPS_AWL->markLine(0);
    AWL_Error->hide();
    upload(ProgramLines::split(programText()));
}

// An empty line still makes a list of one entry, so the empty-list check in upload does not stop
// it.
void PlcConsoleTab::sendAWL(const QString &line) { upload({line.toLatin1()}); }

void PlcConsoleTab::upload(const QByteArrayList &lines)
{
    // The lines go out as the driver takes them while the window lives; what
    // the board answers meanwhile is received as at any other time.
    if (lines.isEmpty() || !link_.portLampOn())
        return;
    // The upload object is handed over to the link. It gets the group's present title, "AWL" or
    // one of the two Basic captions.
    link_.startSend(QStringLiteral("Programm"), std::make_unique<ProgramUpload>(lines, GroupBox19->title()));
}

// The button has a different job for each target: it sends a command for the PLC and toggles row 3
// for the F429 board. For the XMC board it does nothing, and its profile hides it.
void PlcConsoleTab::Btn_SPS_StopClick()
{
    if (RB_SPS->isChecked()) {
        link_.sendV24(QStringLiteral("SPS_STOP"));
    } else if (RB_uBasic2->isChecked()) {
        // The caption is the state of the row-3 toggle.
        if (Btn_SPS_Stop->text() == showCmdCaption()) {
            // The F429 profile starts with two rows and "show CMD". The first click comes here,
            // giving three rows and "hide CMD"; the second takes the other branch and restores the
            // start.
            setPanelHeight(PanelRows::three);
            Btn_SPS_Stop->setText(hideCmdCaption());
        } else {
            setPanelHeight(PanelRows::two);
            Btn_SPS_Stop->setText(showCmdCaption());
        }
    }
}

void PlcConsoleTab::Btn_BasicCmd_SendClick() { link_.sendV24(ED_BASIC_CMD->text()); }

void PlcConsoleTab::Btn_B_RunClick() { link_.sendV24(QStringLiteral("RUN")); }
void PlcConsoleTab::Btn_B_ExitClick() { link_.sendV24(QStringLiteral("EXIT")); }
// LOAD with an empty quoted program name.
void PlcConsoleTab::Btn_B_LoadClick() { link_.sendV24(QStringLiteral("LOAD \"\"")); }
void PlcConsoleTab::Btn_B_ListClick() { link_.sendV24(QStringLiteral("LIST")); }
void PlcConsoleTab::Btn_B_NewClick() { link_.sendV24(QStringLiteral("NEW")); }

// --- RX log and status ----------------------------------------------------------

void PlcConsoleTab::takeLine(const QByteArray &line, const RxArrival &arrival)
{
    SPS_RX->appendStored(arrival.keptIn(SPS_RX->sharedLines(), line), line);
    // Both decoders see the line, but their prefixes differ, so at most one of them reacts. Other
    // lines are just logged.
    command2(line);
    showAwlAnswer(line);
}

void PlcConsoleTab::showAwlAnswer(const QByteArray &line)
{
    if (line.startsWith("AWL OK")) {
        SPS_AWL->markLine(0);
        AWL_Error->hide();
        return;
    }
    if (!line.startsWith("AWL ERROR"))
        return;
    // The line is looked up in the text the box holds now. The demo AWL program has three lines
    // before VAR_INPUT, where the board starts counting, so the two numbers differ.
    const std::optional<int> at = AwlErrorLine::boxLine(ProgramLines::split(programText()), line);
    // Without a usable line the 0 clears an older mark, and the label then shows the board's
    // answer unchanged.
    SPS_AWL->markLine(at.value_or(0));
    AWL_Error->setText(at ? awlErrorText(*at, QString::fromLatin1(AwlErrorLine::what(line))) : QString::fromLatin1(line));
    AWL_Error->show();
}

// A line that matches no entry leaves the lamp as it was, so it keeps showing the last reported
// state.
void PlcConsoleTab::command2(const QByteArray &line)
{
    for (const StatusText &status : kStatusTexts) {
        if (beginsWith(line, status.prefix)) {
            LED_SPS->setChecked(status.lampOn);
            return;
        }
    }
}

void PlcConsoleTab::Btn_SPS_ClrClick() { SPS_RX->clear(); }

// --- Files ------------------------------------------------------------------------

void PlcConsoleTab::Btn_AWL_LoadClick()
{
    if (!mayDropEdits())
        return;
    prepareTextDialog(OpenDialog1);
    if (!OpenDialog1.Execute())
        return;
    const QByteArray bytes = ProgramFile::read(OpenDialog1.FileName); // the box is kept when it fails
    setBoxText(*SPS_AWL, ProgramLines::fromFile(bytes));
    SPS_AWL->document()->setModified(false);
}

void PlcConsoleTab::Btn_AWL_SaveClick()
{
    prepareTextDialog(SaveDialog1);
    if (!SaveDialog1.Execute())
        return;
    // programText builds new bytes from the box at this moment, so typing that follows does not
    // reach the file.
    SnapshotSave::start(SaveDialog1.FileName, textSnapshot(programText()), this);
    SPS_AWL->document()->setModified(false); // what the box holds now is being kept
}

// What is written is the receive log, not the program box, although it shares the save dialog with
// Btn_AWL_SaveClick.
void PlcConsoleTab::Btn_Prg_SaveClick()
{
    prepareTextDialog(SaveDialog1);
    if (!SaveDialog1.Execute())
        return;
    SPS_RX->saveToFile(SaveDialog1.FileName);
}
