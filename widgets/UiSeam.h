// SPDX-License-Identifier: MIT
#pragma once
// The seam between the program and the modal parts of the window system:
// message boxes, the error box and the file dialogs. The program always goes
// through ui(); the real implementation shows Qt dialogs, tests install a fake
// that records what would be shown and answers the dialogs.

#include <QString>

class QWidget;

// An open or save dialog as the program configures it: a default extension
// (".txt", ".*"), one filter entry "description|pattern" and the file name
// chosen last. Execute() shows it and returns false when the user cancels.
class TFileDialog {
public:
    enum class Kind { Open, Save };
    explicit TFileDialog(Kind kind) : kind_(kind) {}

    QString DefaultExt;
    QString Filter;
    QString FileName;
    // A save dialog whose chosen file exists asks whether to replace it; "Nein"
    // is a cancel (set while "Vor dem Überschreiben fragen" is checked).
    bool AskBeforeReplacing = false;

    Kind kind() const { return kind_; }
    bool Execute();

private:
    Kind kind_;
};

using TOpenDialog = TFileDialog;
using TSaveDialog = TFileDialog;

class UiSeam {
public:
    virtual ~UiSeam() = default;
    // A plain message box with one "OK" button and no icon; returns when
    // closed. detail, when given, is shown in smaller print under the text.
    virtual void messageBox(const QString &caption, const QString &text, const QString &detail = {}) = 0;
    // The standard error box: error icon, one "OK" button; returns when closed.
    // detail, when given, is shown in smaller print under the text.
    virtual void errorBox(const QString &caption, const QString &text, const QString &detail = {}) = 0;
    // Shows a file dialog; on confirm sets dialog.FileName and returns true.
    virtual bool runFileDialog(TFileDialog &dialog) = 0;
    // The standard question with "Ja" and "Nein"; true for "Ja".
    virtual bool askYesNo(const QString &caption, const QString &text) = 0;
    // A small form of labelled text fields with "OK" and "Abbrechen"; on "OK"
    // sets values (one per label, given as the fields start) and returns true.
    virtual bool editFields(const QString &caption, const QStringList &labels, QStringList &values) = 0;
};

// The question before a save replaces the existing file at path.
QString replaceQuestion(const QString &path);

// The Qt dialogs.
UiSeam &qtUiSeam();
// The seam in use (the Qt implementation unless a test installed another one),
// kept in the current WidgetsContext.
UiSeam &ui();
// Installs a seam (not owned) in the current context; nullptr restores the Qt
// implementation.
void setUi(UiSeam *seam);
// The parent widget for the Qt dialogs (the main window).
void setUiParent(QWidget *parent);

// Converts "Text-Files (*.txt)|*.txt" into Qt's "Text-Files (*.txt)" form.
QString qtFilterFrom(const QString &filter);
