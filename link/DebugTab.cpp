// SPDX-License-Identifier: MIT
#include "link/DebugTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <utility>

#include "link/ScriptWindow.h"
#include "link/CommandEscapes.h"
#include "link/MacroButtons.h"
#include "link/SerialLink.h"
#include "base/Clock.h"
#include "widgets/Widgets.h"
#include "widgets/Handlers.h"
#include "store/LineStore.h"
#include "store/LogFile.h"
#include "widgets/TLogView.h"
#include "widgets/UiSeam.h"

namespace {
// A log filling its group, with a bar of controls under it.
QGroupBox *logGroup(const QString &caption, TLogView *log, std::initializer_list<QWidget *> bar)
{
    auto *group = new QGroupBox(caption);
    auto *layout = new QVBoxLayout(group);
    // Stretch 1 gives the log the free height; the stretch at the end of the row below keeps the
    // controls at the left.
    layout->addWidget(log, 1);
    auto *row = new QHBoxLayout;
    for (QWidget *w : bar)
        row->addWidget(w);
    row->addStretch(1);
    layout->addLayout(row);
    return group;
}
// A list of line ends, the first ("CR") chosen.
QComboBox *lineEndList(const char *name, const QStringList &items, const QString &accessibleName)
{
    auto *list = named(new QComboBox, name);
    list->addItems(items);
    list->setCurrentIndex(0);
    list->setAccessibleName(accessibleName);
    return list;
}

// A label over a list (the label's words would widen the column beside it).
QVBoxLayout *labelled(const QString &caption, QComboBox *list)
{
    auto *label = textLabel(caption);
    label->setBuddy(list);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(label);
    column->addWidget(list);
    return column;
}
} // namespace

DebugTab::DebugTab(SerialLink &link, TFileDialog &saveDialog, QWidget *parent)
    : QWidget(parent), link_(link), SaveDialog1(saveDialog)
{
    Edit_TX = named(new QLineEdit(QStringLiteral("HELP")), "Edit_TX");
    Btn_Send = named(new QPushButton(QStringLiteral("Send")), "Btn_Send");
    Label70 = named(textLabel(QStringLiteral("> hier kann ein beliebiger String per V24 gesendet werden")), "Label70");
    Label70->setWordWrap(true);
    auto *commandGroup = new QGroupBox(QStringLiteral("Kommando"));
    auto *commandLayout = new QVBoxLayout(commandGroup);
    Btn_Script = named(new QPushButton(QString::fromUtf8("Skript…")), "Btn_Script");
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(Edit_TX, 1);
    fieldRow->addWidget(Btn_Script);
    commandLayout->addLayout(fieldRow);
    commandLayout->addWidget(Btn_Send);
    commandLayout->addWidget(Label70);
    CB_TxEol = lineEndList("CB_TxEol", LineEnds::txItems(), QString::fromUtf8("Zeilenende (Senden)"));
    commandLayout->addLayout(labelled(QStringLiteral("Zeilenende Senden"), CB_TxEol));
    CB_Escapes = named(new QCheckBox(QStringLiteral("\\x-Escapes")), "CB_Escapes");
    commandLayout->addWidget(CB_Escapes);
    // Macro lines take the same way as typed ones, escapes included, but do not enter the history,
    // which only Btn_SendClick fills.
    Macros = new MacroButtons([this](const QString &line) { sendCommandLine(line); });
    // Index 0 is the row with the command field, so index 1 puts the macros between it and "Send".
    // An item added in front of them above would shift this place.
    commandLayout->insertWidget(1, Macros); // the row under the command field

    CB_RX_TS = named(new QCheckBox(QStringLiteral("RX-Timestamp")), "CB_RX_TS");
    CB_RxEol = lineEndList("CB_RxEol", LineEnds::rxItems(), QString::fromUtf8("Zeilenende (Empfang)"));
    auto *settingsGroup = new QGroupBox(QStringLiteral("Settings"));
    auto *settingsLayout = new QVBoxLayout(settingsGroup);
    CB_RX_TS_Inline = named(new QCheckBox(QStringLiteral("in der Zeile")), "CB_RX_TS_Inline");
    settingsLayout->addWidget(CB_RX_TS);
    auto *stampRow = new QHBoxLayout; // its choice under it, indented
    stampRow->addSpacing(20);
    stampRow->addWidget(CB_RX_TS_Inline);
    settingsLayout->addLayout(stampRow);
    settingsLayout->addLayout(labelled(QStringLiteral("Zeilenende Empfang"), CB_RxEol));
    CB_TX_in_RX = named(new QCheckBox(QStringLiteral("TX im Empfangs-Puffer")), "CB_TX_in_RX");
    settingsLayout->addWidget(CB_TX_in_RX);

    Memo_TX = new TLogView(QStringLiteral("Memo_TX"));
    CB_TX_en = named(new QCheckBox(QStringLiteral("enable")), "CB_TX_en");
    Btn_TX_CLR = named(new QPushButton(QStringLiteral("CLR")), "Btn_TX_CLR");
    Memo_RX = new TLogView(QStringLiteral("Memo_RX"));
    CB_RX_en = named(new QCheckBox(QStringLiteral("enable")), "CB_RX_en");
    wantLinesWhileChecked(CB_RX_en);
    Btn_RX_CLR = named(new QPushButton(QStringLiteral("CLR")), "Btn_RX_CLR");
    Btn_RX_Save = named(new QPushButton(QStringLiteral("Save")), "Btn_RX_Save");
    CB_RX_Log = named(new QCheckBox(QStringLiteral("Log-Datei")), "CB_RX_Log");
    rxLogFile_ = new TLogFile(this);
    // Unticking the box ends the logging: CB_RX_LogClick, finding it unticked, takes the sink off
    // the log and closes the file.
    rxLogFile_->setOnFailure([this] { CB_RX_Log->setChecked(false); });

    Splitter1 = named(new QSplitter(Qt::Horizontal), "Splitter1");
    Splitter1->addWidget(logGroup(QStringLiteral("Sende-Puffer"), Memo_TX, {CB_TX_en, Btn_TX_CLR}));
    Splitter1->addWidget(logGroup(QStringLiteral("Empfangs-Puffer"), Memo_RX, {CB_RX_en, Btn_RX_CLR, Btn_RX_Save, CB_RX_Log}));
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setChildrenCollapsible(false);

    Label71 = named(textLabel(QStringLiteral("Fensteraufteilung kann per Maus angepasst werden")), "Label71");
    Label71->setAlignment(Qt::AlignCenter);

    auto *left = new QVBoxLayout;
    left->addWidget(commandGroup);
    left->addWidget(settingsGroup);
    left->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 0);
    top->addWidget(Splitter1, 1);
    auto *page = new QVBoxLayout(this);
    page->addLayout(top, 1);
    page->addWidget(Label71);

    // The receive log switched off says so while it is empty.
    const auto hint = [this] { Memo_RX->setEmptyHint(CB_RX_en->isChecked() ? QString() : emptyLogHint()); };
    connect(CB_RX_en, &QCheckBox::toggled, Memo_RX, hint);
    // toggled comes only with a change, so the hint for the state at start has to be set by this
    // direct call.
    hint();
    link_.setTransmitLog(CB_TX_en, Memo_TX);
    link_.addSentLineObserver([this](const QString &text) { logSentLine(text); });
    onClick(Btn_Send, [this] { Btn_SendClick(); });
    scriptWindow = new ScriptWindow(link_, this);
    onClick(Btn_Script, [this] { Btn_ScriptClick(); });
    onReturn(Edit_TX, [this] { Btn_SendClick(); });
    // textEdited comes from typing but not from setText(). This matters because eventFilter() puts
    // history entries in with setText(): with textChanged each step would end the walk it belongs
    // to, and Up would start again from the newest entry.
    QObject::connect(Edit_TX, &QLineEdit::textEdited, this, [this] { history_.endWalk(); });
    const auto markEscapes = [this] {
        markFieldProblem(Edit_TX, CB_Escapes->isChecked() ? CommandEscapes::decode(Edit_TX->text()).problem : QString());
    };
    // Here textChanged is the right signal: a command recalled from the history has to be checked
    // as well as a typed one. The tick box is connected too, because it changes the verdict
    // without changing the text.
    QObject::connect(Edit_TX, &QLineEdit::textChanged, this, markEscapes);
    QObject::connect(CB_Escapes, &QCheckBox::toggled, this, markEscapes);
    // The filter sees Up and Down before the field does, which eventFilter() needs to use them for
    // the history.
    Edit_TX->installEventFilter(this);
    // Chosen by the user or restored from the settings, a line end takes
    // effect from the next line on.
    connect(CB_TxEol, &QComboBox::currentIndexChanged, this,
            [this](int at) { link_.setLineEnd(LineEnds::txAt(at)); });
    // onRxLineEnd is looked up at each change, so it may be assigned after construction; while it
    // is empty, a change is passed to nobody.
    connect(CB_RxEol, &QComboBox::currentIndexChanged, this, [this](int at) {
        if (onRxLineEnd)
            onRxLineEnd(LineEnds::rxAt(at));
    });
    onClick(Btn_TX_CLR, [this] { Btn_TX_CLRClick(); });
    onClick(Btn_RX_CLR, [this] { Btn_RX_CLRClick(); });
    onClick(Btn_RX_Save, [this] { Btn_RX_SaveClick(); });
    onCheckChange(CB_RX_Log, [this] { CB_RX_LogClick(); });
}

void DebugTab::Btn_SendClick()
{
    const QString text = Edit_TX->text();
    // On false the history, the focus and the text stay as they are, so a line with a bad escape
    // can be corrected in place. The history takes the text as typed, not the decoded bytes, so
    // that a recalled command can be decoded again.
    if (sendCommandLine(text)) { // written: a failed write ends the handler here
        history_.add(text);
        Edit_TX->setFocus(Qt::OtherFocusReason);
        Edit_TX->selectAll(); // the next typing replaces it
    }
}

// With the box unticked a backslash is an ordinary character and goes out as typed. With it
// ticked, a bad escape ends the call before the link is reached. False therefore means either a
// bad escape or a line that sendV24() did not send.
bool DebugTab::sendCommandLine(const QString &typed)
{
    if (!CB_Escapes->isChecked())
        return link_.sendV24(typed);
    const CommandEscapes::Decoded line = CommandEscapes::decode(typed);
    return line.ok() && link_.sendV24(line.text);
}

void DebugTab::Btn_ScriptClick()
{
    scriptWindow->show();
    // show() alone does not bring forward a window that is already visible behind others.
    scriptWindow->raise();
    scriptWindow->activateWindow();
}

bool DebugTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != Edit_TX || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Arrow keys can carry the keypad modifier on some platforms (macOS), so that one is let
    // through. With Shift, Ctrl or Alt the key goes on to the field, which keeps its own handling
    // such as selecting.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    std::optional<QString> text;
    if (key->key() == Qt::Key_Up)
        text = history_.older(Edit_TX->text());
    else if (key->key() == Qt::Key_Down)
        text = history_.newer();
    else
        return false;
    if (text)
        Edit_TX->setText(*text);
    // Up and Down are consumed even when the history had nothing to give; the field then just
    // keeps its text.
    return true;
}

void DebugTab::Btn_TX_CLRClick() { Memo_TX->clear(); }

void DebugTab::Btn_RX_CLRClick() { Memo_RX->clear(); }

// The stamp is the arrival time carried by the line, not the time of this call. Only the line
// without an inline stamp can use the storage shared through arrival, because a stamp in front
// makes the text differ from the received bytes.
void DebugTab::takeLine(const QByteArray &line, const RxArrival &arrival)
{
    if (CB_RX_TS->isChecked() && CB_RX_TS_Inline->isChecked()) // a line of its own, not shared
        return appendOwnLine(arrival.msecsSinceMidnight(), line);
    if (CB_RX_TS->isChecked())
        Memo_RX->appendTimeStamp(arrival.msecsSinceMidnight());
    Memo_RX->appendStored(arrival.keptIn(Memo_RX->sharedLines(), line), line);
}

// Follows the same two boxes as takeLine(), but stores the text as this log's own copy. Inline,
// the stamp and the text form one line; otherwise the stamp is appended first, as a line above the
// text. CB_RX_TS_Inline has no effect while CB_RX_TS is unticked.
void DebugTab::appendOwnLine(int msecsSinceMidnight, const QByteArray &line)
{
    if (CB_RX_TS->isChecked() && CB_RX_TS_Inline->isChecked())
        return Memo_RX->appendLatin1(LineStore::formatTimeStamp(msecsSinceMidnight) + ' ' + line);
    if (CB_RX_TS->isChecked())
        Memo_RX->appendTimeStamp(msecsSinceMidnight);
    Memo_RX->appendLatin1(line);
}

void DebugTab::logSentLine(const QString &text)
{
    // Both boxes are needed: with reception switched off, sent lines stay out of the receive log
    // as well.
    if (!CB_TX_in_RX->isChecked() || !CB_RX_en->isChecked())
        return;
    appendOwnLine(Clock::current().msecsSinceMidnight(), "> " + text.toLatin1());
}

void DebugTab::logPortEvent(const QString &what, const QString &path)
{
    if (!CB_TX_in_RX->isChecked() || !CB_RX_en->isChecked())
        return;
    // The clock is read once, so the stamp from appendOwnLine() and the time inside the text
    // agree. With CB_RX_TS ticked the line carries the time twice, because the one after "# " does
    // not depend on that box.
    const int now = Clock::current().msecsSinceMidnight();
    appendOwnLine(now, "# " + LineStore::formatTimeStamp(now) + ' ' + what.toLatin1() + ": " + path.toLatin1());
}

void DebugTab::Btn_RX_SaveClick()
{
    // The dialog is passed in from outside and also used by CB_RX_LogClick, so extension and
    // filter are set before each run rather than once.
    SaveDialog1.DefaultExt = QStringLiteral(".txt");
    SaveDialog1.Filter = QStringLiteral("Text-Files (*.txt)|*.txt");
    if (!SaveDialog1.Execute())
        return;
    Memo_RX->saveToFile(SaveDialog1.FileName);
}

std::optional<KError> DebugTab::closeLogFileAtExit()
{
    // The log lets go of the file before it is closed, so that no line appended later is sent to a
    // closed file.
    Memo_RX->setSink(nullptr);
    return rxLogFile_->closeAtExit();
}

void DebugTab::CB_RX_LogClick()
{
    // Also reached when the box is unticked by the failure handler or by the guard further down.
    // The sink goes first, then the file is closed.
    if (!CB_RX_Log->isChecked()) {
        Memo_RX->setSink(nullptr);
        rxLogFile_->close();
        return;
    }
    // A file that is already open stays in use, without a second dialog.
    if (rxLogFile_->isOpen())
        return;
    // A new name with the date and time, in the folder chosen last; a
    // cancelled dialog leaves the name chosen last as it was.
    const QString last = SaveDialog1.FileName;
    const QString name = TLogFile::defaultName();
    SaveDialog1.DefaultExt = QStringLiteral(".txt");
    SaveDialog1.Filter = QStringLiteral("Text-Files (*.txt)|*.txt");
    // With "/data/a.txt" chosen last, the dialog proposes the new name inside "/data"; with no
    // earlier choice it gets the bare name.
    SaveDialog1.FileName = last.isEmpty() ? name : QFileInfo(last).dir().filePath(name);
    // Set to true only at the very end. The guard below holds a reference to it, so its destructor
    // sees the final value on each way out, a cancelled dialog or an exception included, and the
    // box does not stay ticked without a log file.
    bool opened = false;
    struct UncheckUnlessOpened {
        QCheckBox *box;
        const bool &opened;
        ~UncheckUnlessOpened()
        {
            if (!opened)
                box->setChecked(false);
        }
    } uncheck{CB_RX_Log, opened};
    // The log file is appended to: choosing an existing one replaces nothing.
    const bool ask = std::exchange(SaveDialog1.AskBeforeReplacing, false);
    const bool chosen = SaveDialog1.Execute();
    // Put back before the result is looked at, so that a cancelled dialog also leaves the question
    // switched on for the next "Save", which does replace files.
    SaveDialog1.AskBeforeReplacing = ask;
    if (!chosen) {
        SaveDialog1.FileName = last;
        return;
    }
    // Opened before it becomes the sink: if open() throws, the log has no file attached and the
    // guard unticks the box.
    rxLogFile_->open(SaveDialog1.FileName);
    Memo_RX->setSink(rxLogFile_);
    opened = true;
}
