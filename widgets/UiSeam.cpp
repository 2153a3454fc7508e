// SPDX-License-Identifier: MIT
#include "widgets/UiSeam.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "widgets/WidgetsContext.h"

namespace {

// Looked up anew for each dialog, so it follows the current context; null, and thus a dialog
// without a parent, when none is set or the widget is gone.
QWidget *dialogParent() { return WidgetsContext::current().uiParent(); }

// A box's texts hold port names, paths, the system's words and what a board
// or a file said: they are shown as they are, never as markup.
void showBox(QMessageBox::Icon icon, const QString &caption, const QString &text, const QString &detail)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, dialogParent());
    box.setInformativeText(detail);
    // The text and the smaller print under it (a label of its own, which
    // the box's own text format does not reach in every Qt version).
    for (QLabel *label : box.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    box.exec();
}

class QtUi : public UiSeam {
public:
    void messageBox(const QString &caption, const QString &text, const QString &detail) override
    {
        showBox(QMessageBox::NoIcon, caption, text, detail);
    }
    void errorBox(const QString &caption, const QString &text, const QString &detail) override
    {
        showBox(QMessageBox::Critical, caption, text, detail);
    }
    bool runFileDialog(TFileDialog &dialog) override
    {
        QFileDialog dlg(dialogParent());
        const bool open = dialog.kind() == TFileDialog::Kind::Open;
        dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dlg.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Saving replaces an existing file without a question.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        dlg.setNameFilter(qtFilterFrom(dialog.Filter));
        QString ext = dialog.DefaultExt;
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        if (!ext.isEmpty() && ext != QLatin1String("*"))
            dlg.setDefaultSuffix(ext);
        if (!dialog.FileName.isEmpty()) {
            const QFileInfo last(dialog.FileName);
            dlg.setDirectory(last.absolutePath());
            dlg.selectFile(last.fileName());
        }
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        dialog.FileName = dlg.selectedFiles().first();
        return true;
    }
    bool askYesNo(const QString &caption, const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, dialogParent());
        box.setDefaultButton(QMessageBox::No);
        box.setTextFormat(Qt::PlainText);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
        box.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
        return box.exec() == QMessageBox::Yes;
    }
    bool editFields(const QString &caption, const QStringList &labels, QStringList &values) override
    {
        QDialog dialog(dialogParent());
        dialog.setWindowTitle(caption);
        auto *form = new QFormLayout(&dialog);
        QList<QLineEdit *> fields;
        for (int i = 0; i < labels.size(); ++i) {
            auto *field = new QLineEdit(values.value(i));
            fields << field;
            form->addRow(labels[i], field);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        form->addRow(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        values.clear();
        for (QLineEdit *field : fields)
            values << field->text();
        return true;
    }
};

QtUi g_qtUi; // holds no state

} // namespace

bool TFileDialog::Execute()
{
    if (!ui().runFileDialog(*this))
        return false;
    if (kind_ != Kind::Save || !AskBeforeReplacing || !QFileInfo::exists(FileName))
        return true;
    return ui().askYesNo(QFileDialog::tr("Save As"), replaceQuestion(FileName));
}

QString replaceQuestion(const QString &path)
{
    return QString::fromUtf8("Die Datei %1 existiert bereits.\nSoll sie ersetzt werden?").arg(QFileInfo(path).fileName());
}

UiSeam &qtUiSeam() { return g_qtUi; }

UiSeam &ui() { return WidgetsContext::current().ui(); }
void setUi(UiSeam *seam) { WidgetsContext::current().setUi(seam); }
void setUiParent(QWidget *parent) { WidgetsContext::current().setUiParent(parent); }

QString qtFilterFrom(const QString &filter)
{
    // A filter without a bar has no separate pattern and is returned unchanged.
    const int bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    const QString description = filter.left(bar);
    const QString pattern = filter.mid(bar + 1);
    // A description that already shows its pattern in brackets must not get it twice: "Text-Files
    // (*.txt)|*.txt" gives "Text-Files (*.txt)", while "Logs|*.log" gives "Logs (*.log)".
    if (description.contains(QLatin1Char('(') + pattern + QLatin1Char(')')))
        return description;
    return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}
