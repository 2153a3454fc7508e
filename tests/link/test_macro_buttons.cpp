// SPDX-License-Identifier: MIT
// The macro buttons under the command field on "Debug": a right-click edits a
// button's caption and line in a form, a click sends the line as the command
// field sends what is typed.

#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "FormFixture.h"
#include "link/DebugTab.h"
#include "link/MacroButtons.h"
#include "widgets/TLogView.h"

namespace {
struct Debug : FormFixture {
    DebugTab &debug = *form->debug;

    bool ready()
    {
        if (!openPort())
            return false;
        form->PC_Main->setCurrentWidget(&debug);
        board.drain();
        return true;
    }
    QPushButton *macro(int n) const { return find<QPushButton>(QStringLiteral("Btn_Macro%1").arg(n)); }
    // A right-click on the button, the form answered with caption and line
    // (nothing queued: "Abbrechen").
    void editMacro(int n, const QStringList &answer = {})
    {
        if (!answer.isEmpty())
            ui.formAnswers << answer;
        clickAsUser(macro(n), Qt::RightButton);
    }
};
} // namespace

class MacroButtonsTest : public QObject {
    Q_OBJECT
private slots:
    void startState()
    {
        Debug f;
        f.form->PC_Main->setCurrentWidget(&f.debug);
        for (int n = 1; n <= 8; ++n) {
            QPushButton *b = f.macro(n);
            QVERIFY2(b, qPrintable(QString::number(n)));
            QCOMPARE(b->text(), QStringLiteral("M%1").arg(n));
            QVERIFY(f.debug.isAncestorOf(b));
            // Under the command field.
            QVERIFY(b->mapTo(&f.debug, QPoint()).y() >= f.debug.Edit_TX->mapTo(&f.debug, QPoint()).y() + f.debug.Edit_TX->height());
        }
        QVERIFY(!f.find<QPushButton>(QStringLiteral("Btn_Macro9")));
    }

    // Edited by a right-click, the line goes out at a click, with the line
    // end and into the logs as a typed one does; the field is left alone.
    void editedThenClicked()
    {
        Debug f;
        QVERIFY(f.ready());
        f.debug.CB_TX_en->click();
        f.editMacro(3, {QStringLiteral("Pin & Level"), QStringLiteral("GPIO_RD_A00")});
        QCOMPARE(f.ui.forms.size(), 1);
        QCOMPARE(f.ui.forms[0].caption, MacroButtons::formCaption(2));
        QCOMPARE(f.ui.forms[0].startValues, (QStringList{QString(), QString()}));
        QCOMPARE(f.macro(3)->text(), QStringLiteral("Pin && Level")); // shown as typed, no shortcut
        QCOMPARE(f.board.read(), QByteArray()); // editing sends nothing

        FormFixture::clickAsUser(f.macro(3));
        QCOMPARE(f.board.read(), QByteArray("GPIO_RD_A00\r"));
        QCOMPARE(f.debug.Memo_TX->lines().last(), QStringLiteral("GPIO_RD_A00"));
        QCOMPARE(f.debug.Edit_TX->text(), QStringLiteral("HELP"));

        // The form starts with what the button has; "Abbrechen" keeps it.
        f.editMacro(3);
        QCOMPARE(f.ui.forms[1].startValues, (QStringList{QStringLiteral("Pin & Level"), QStringLiteral("GPIO_RD_A00")}));
        FormFixture::clickAsUser(f.macro(3));
        QCOMPARE(f.board.read(), QByteArray("GPIO_RD_A00\r"));
    }

    // The line takes the field's escapes while they are ticked; a line that
    // the field would refuse is refused here too. An empty one sends nothing.
    void sentAsTheFieldSends_data()
    {
        QTest::addColumn<bool>("escapes");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("escapes ticked") << true << "\\x41\\tB" << QByteArray("A\tB\r");
        QTest::newRow("escapes unticked") << false << "\\x41\\tB" << QByteArray("\\x41\\tB\r");
        QTest::newRow("bad escape") << true << "A\\q" << QByteArray();
        QTest::newRow("empty line") << false << "" << QByteArray();
    }
    void sentAsTheFieldSends()
    {
        QFETCH(bool, escapes);
        QFETCH(QString, line);
        QFETCH(QByteArray, wire);
        Debug f;
        QVERIFY(f.ready());
        if (escapes)
            FormFixture::clickAsUser(f.debug.CB_Escapes, Qt::LeftButton, QPoint(8, f.debug.CB_Escapes->height() / 2));
        QCOMPARE(f.debug.CB_Escapes->isChecked(), escapes);
        f.editMacro(8, {QStringLiteral("x"), line});
        FormFixture::clickAsUser(f.macro(8));
        QCOMPARE(f.board.read(), wire);
    }
};

QTEST_MAIN(MacroButtonsTest)
#include "test_macro_buttons.moc"
