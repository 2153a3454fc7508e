// SPDX-License-Identifier: MIT
// Qt's own buttons, dialogs and menus speak German like the rest of the window.

#include <QtTest>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "app/QtGerman.h"

namespace {
// Separators are left out and the part from the tab on is cut, so a text of "&Kopieren", a tab and
// "Ctrl+C" gives "&Kopieren". The ampersand stays; it marks the access key.
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
    return texts;
}
} // namespace

// Installs the German texts once and then reads them back from widgets that Qt itself builds. The
// installation has to come first, because the widgets look up their texts when they are created.
class QtGermanTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot before the others and skips them if it fails.
    void initTestCase() { QVERIFY(installQtGerman(*QCoreApplication::instance())); }

    void messageBoxButtons()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Kestrel_Terminal"), QStringLiteral("?"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QMessageBox ok(QMessageBox::Critical, QStringLiteral("Kestrel_Terminal"), QStringLiteral("!"), QMessageBox::Ok);
        QCOMPARE(ok.button(QMessageBox::Ok)->text(), QStringLiteral("OK"));
    }

    void textFieldContextMenu()
    {
        QLineEdit field(QStringLiteral("HELP"));
        // The caller owns the menu. Declared after the field, it is destroyed first, while the
        // field is still alive.
        std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        const QStringList texts = actionTexts(menu.get());
        QVERIFY2(texts.contains(QString::fromUtf8("&Rückgängig")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(QStringLiteral("&Kopieren")), qPrintable(texts.join(QLatin1Char('|'))));
    }

    void fileDialog()
    {
        QFileDialog dialog;
        // A native dialog would have no Qt button box to find and would take its texts from the
        // system.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(dialog.labelText(QFileDialog::FileName), QStringLiteral("Datei&name:"));
    }
};

QTEST_MAIN(QtGermanTest)
#include "test_qt_german.moc"
