// SPDX-License-Identifier: MIT
#include "widgets/UiSeam.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include "widgets/WidgetsContext.h"

namespace {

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
};

QtUi g_qtUi; // holds no state

} // namespace

bool TFileDialog::Execute() { return ui().runFileDialog(*this); }

UiSeam &qtUiSeam() { return g_qtUi; }

UiSeam &ui() { return WidgetsContext::current().ui(); }
void setUi(UiSeam *seam) { WidgetsContext::current().setUi(seam); }
void setUiParent(QWidget *parent) { WidgetsContext::current().setUiParent(parent); }

QString qtFilterFrom(const QString &filter)
{
    const int bar = filter.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return filter;
    const QString description = filter.left(bar);
    const QString pattern = filter.mid(bar + 1);
    if (description.contains(QLatin1Char('(') + pattern + QLatin1Char(')')))
        return description;
    return description + QStringLiteral(" (") + pattern + QLatin1Char(')');
}
