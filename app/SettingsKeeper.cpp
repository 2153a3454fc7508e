// SPDX-License-Identifier: MIT
#include "app/SettingsKeeper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>

#include "app/TForm1.h"
#include "filexfer/ReceiveFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/MacroButtons.h"
#include "link/PortList.h"
#include "base/Errors.h"
#include "base/KError.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/AdcPage.h"
#include "terminal/TerminalTab.h"

// Carries the user's settings between the main window's controls and the settings file. collect()
// reads the controls into a KeptSettings and apply() sets them from one, so a new setting needs
// its line in both. restore() applies what the store could read, and keepOrForget() writes the
// file or has it forgotten, depending on the "remember" box. The macro loops index the buttons and
// the kept arrays with one count, which is why the two constants must agree.
static_assert(KeptSettings::kMacros == MacroButtons::kCount, "one kept pair per macro button");

namespace {

// The folder a dialog was used in last; empty when it was not used.
QString folderOf(const TFileDialog &dialog)
{
    return dialog.FileName.isEmpty() ? QString() : QFileInfo(dialog.FileName).absolutePath();
}

// The dialog starts in the folder (no file chosen yet), when it still exists.
void startIn(TFileDialog &dialog, const QString &folder)
{
    // The slash at the end makes the folder survive a run in which the dialog is not used:
    // folderOf() turns "/home/a/" back into "/home/a", where "/home/a" alone would become "/home".
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog.FileName = folder + QLatin1Char('/');
}

// A check box set as the user would: its handler runs on a real change.
void setBox(QCheckBox *box, bool on) { box->setChecked(on); }

} // namespace

namespace SettingsKeeper {

KeptSettings collect(const TForm1 &form)
{
    const ComSettingsTab &com = *form.comSettings;
    const DebugTab &debug = *form.debug;
    KeptSettings k;
    k.port = com.CB_ComPort->chosenName();
    k.standardRate = com.RB_Std->isChecked();
    // A combo box without a selection reports -1, which is kept as 0; positions above 6 are kept
    // as 6.
    k.baudPosition = qBound(0, com.CB_Baud->currentIndex(), 6);
    k.userBaud = com.ED_UserBaud->text();
    k.reconnect = com.CB_Reconnect->isChecked();
    k.rxLineEnd = qMax(0, debug.CB_RxEol->currentIndex());
    k.txLineEnd = qMax(0, debug.CB_TxEol->currentIndex());
    k.windowGeometry = form.saveGeometry();
    k.debugSplitter = debug.Splitter1->saveState();
    k.consoleSplitter = form.plc->Splitter2->saveState();
    k.txLog = debug.CB_TX_en->isChecked();
    k.rxLog = debug.CB_RX_en->isChecked();
    k.capture = form.receiveFile->CB_RF_en->isChecked();
    k.console = form.plc->SPS_enable->isChecked();
    k.terminal = form.terminal->Terminal_EN->isChecked();
    k.rxTimeStamp = debug.CB_RX_TS->isChecked();
    k.openFolder = folderOf(form.OpenDialog1);
    k.saveFolder = folderOf(form.SaveDialog1);
    k.txInRx = debug.CB_TX_in_RX->isChecked();
    k.askOverwrite = com.CB_AskOverwrite->isChecked();
    k.rxTimeStampInline = debug.CB_RX_TS_Inline->isChecked();
    const auto ticked = form.terminal->TabSheet6->tickedChannels();
    // One bit per channel, the lowest for index 0: ticks at 0 and 2 add 1 and 4, together 5.
    // apply() tests the same bits.
    for (size_t i = 0; i < ticked.size(); ++i)
        k.adcChannels |= ticked[i] ? 1 << i : 0;
    for (int i = 0; i < KeptSettings::kMacros; ++i) {
        k.macroCaptions[size_t(i)] = debug.Macros->macro(i).caption;
        k.macroLines[size_t(i)] = debug.Macros->macro(i).line;
    }
    return k;
}

void apply(TForm1 &form, const KeptSettings &k)
{
    ComSettingsTab &com = *form.comSettings;
    DebugTab &debug = *form.debug;
    form.restoreGeometry(k.windowGeometry);
    debug.Splitter1->restoreState(k.debugSplitter);
    form.plc->Splitter2->restoreState(k.consoleSplitter);

    // A port that is not in the list at the moment, such as an unplugged adapter, gives -1; its
    // name then goes into the edit field so that it is not lost.
    const int listed = com.CB_ComPort->findText(k.port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed >= 0)
        com.CB_ComPort->setCurrentIndex(listed);
    else
        com.CB_ComPort->setEditText(k.port);
    com.CB_Baud->setCurrentIndex(k.baudPosition);
    com.ED_UserBaud->setText(k.userBaud);
    // setChecked() does not emit clicked(), so the click handler is called by hand to bring the
    // rest of the tab in line with the choice.
    if (k.standardRate) {
        com.RB_Std->setChecked(true);
        com.RB_StdClick();
    } else {
        com.RB_User->setChecked(true);
        com.RB_UserClick();
    }
    com.CB_Reconnect->setChecked(k.reconnect);
    debug.CB_RxEol->setCurrentIndex(k.rxLineEnd);
    debug.CB_TxEol->setCurrentIndex(k.txLineEnd);

    setBox(debug.CB_TX_en, k.txLog);
    setBox(debug.CB_RX_en, k.rxLog);
    setBox(debug.CB_RX_TS, k.rxTimeStamp);
    setBox(form.receiveFile->CB_RF_en, k.capture);
    setBox(form.plc->SPS_enable, k.console);
    setBox(form.terminal->Terminal_EN, k.terminal);
    setBox(debug.CB_TX_in_RX, k.txInRx);
    setBox(com.CB_AskOverwrite, k.askOverwrite);
    setBox(debug.CB_RX_TS_Inline, k.rxTimeStampInline);
    for (size_t i = 0; i < form.terminal->TabSheet6->ADC.size(); ++i)
        setBox(form.terminal->TabSheet6->ADC[i], k.adcChannels & (1 << i));
    for (int i = 0; i < KeptSettings::kMacros; ++i)
        debug.Macros->setMacro(i, {k.macroCaptions[size_t(i)], k.macroLines[size_t(i)]});
    startIn(form.OpenDialog1, k.openFolder);
    startIn(form.SaveDialog1, k.saveFolder);
    // The settings being applied were written with this box ticked. If it stayed unticked,
    // keepOrForget() would have them forgotten at the next end.
    com.CB_Remember->setChecked(true);
}

void restore(TForm1 &form, const QString &path)
{
    // When nothing could be read, the form keeps the state it was built with.
    if (const std::optional<KeptSettings> kept = SettingsStore::read(path))
        apply(form, *kept);
}

void keepOrForget(const TForm1 &form, const QString &path)
{
    // Unticking the box removes what earlier runs kept; it does not merely skip the writing.
    if (!form.comSettings->CB_Remember->isChecked()) {
        SettingsStore::forget(path);
        return;
    }
    QString reason;
    // A failed write is thrown as a KError with the store's reason, so the caller has to catch it,
    // as ExitFailures::run() does for a step of the ending.
    if (!SettingsStore::write(path, collect(form), &reason))
        throw KError(QString::fromUtf8("Einstellungen nicht gespeichert: %1").arg(reason));
}

} // namespace SettingsKeeper
