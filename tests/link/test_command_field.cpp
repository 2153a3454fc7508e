// SPDX-License-Identifier: MIT
// The "Debug" tab's command field: Return sends as "Send" does, Up and Down
// walk through the commands sent in this run. The walk's rules from tables of
// key strokes; the keys themselves against a pseudo-terminal.

#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "FormFixture.h"
#include "link/CommandHistory.h"
#include "link/DebugTab.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"

namespace {
// Plays a script against a history and a field: "+X" sends X, "=X" is the
// user typing X, "^" is Up and "v" is Down. Returns the field after each step.
QStringList play(CommandHistory &history, const QStringList &steps)
{
    // Stands in for the line edit: it starts empty and changes only through the steps.
    QString field;
    QStringList shown;
    for (const QString &step : steps) {
        // The sent text stays in the field, as it does in the real tab. That matters for the next
        // Up, which passes over a newest command equal to the field.
        if (step.startsWith(QLatin1Char('+'))) {
            field = step.mid(1);
            history.add(field);
        } else if (step.startsWith(QLatin1Char('='))) {
            field = step.mid(1);
            // Typing drops the position in the history, so the next Up begins at the newest
            // command again.
            history.endWalk();
        } else {
            // Up hands over the current field, which is what Down later gives back as the draft.
            // Any step that is not "^" or one of the two prefixes counts as Down. No value means
            // there is nowhere to go, and the field stays as it is.
            const std::optional<QString> text = step == QLatin1String("^") ? history.older(field) : history.newer();
            if (text)
                field = *text;
        }
        shown << field;
    }
    return shown;
}
} // namespace

class CommandFieldTest : public QObject {
    Q_OBJECT
private slots:
    void walk_data()
    {
        // Both lists have the same length: fields[i] is what the field shows after steps[i].
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("nothing sent yet") << QStringList{"=abc", "^", "v"} << QStringList{"abc", "abc", "abc"};
        // A lone "=" empties the field, so the first Up shows C itself instead of passing over it.
        QTest::newRow("newest first, stops at the oldest")
            << QStringList{"+A", "+B", "+C", "=", "^", "^", "^", "^"} << QStringList{"A", "B", "C", "", "C", "B", "A", "A"};
        // Up saves "dra" and shows B, then A. Down goes to B, then to the draft, and a further
        // Down changes nothing.
        QTest::newRow("down past the newest gives back the draft")
            << QStringList{"+A", "+B", "=dra", "^", "^", "v", "v", "v"}
            << QStringList{"A", "B", "dra", "B", "A", "B", "dra", "dra"};
        // After "+B" the field still shows B, so Up goes straight to A. Down then returns to B.
        QTest::newRow("the sent command still in the field is passed over")
            << QStringList{"+A", "+B", "^", "v"} << QStringList{"A", "B", "A", "B"};
        QTest::newRow("only the command in the field: nothing older") << QStringList{"+A", "^"} << QStringList{"A", "A"};
        // The second B adds no entry, so the walk needs just two steps to reach A.
        QTest::newRow("twice in a row kept once")
            << QStringList{"+A", "+B", "+B", "=", "^", "^", "^"} << QStringList{"A", "B", "B", "", "B", "A", "A"};
        QTest::newRow("not twice in a row kept twice")
            << QStringList{"+A", "+B", "+A", "=", "^", "^", "^"} << QStringList{"A", "B", "A", "", "A", "B", "A"};
        // After "=x" Up starts at B again, not beyond A, and Down gives back the new draft x.
        QTest::newRow("typing during a walk starts a new one")
            << QStringList{"+A", "+B", "=", "^", "^", "=x", "^", "v"} << QStringList{"A", "B", "", "B", "A", "x", "B", "x"};
        // The repeated A is a new entry since B came between. It is still in the field, so Up
        // shows B and then the older A.
        QTest::newRow("sending ends the walk")
            << QStringList{"+A", "+B", "=", "^", "^", "+A", "^", "^"} << QStringList{"A", "B", "", "B", "A", "A", "B", "A"};
    }
    void walk()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, fields);
        CommandHistory history;
        QCOMPARE(play(history, steps), fields);
    }

    void keepsTheNewest200()
    {
        CommandHistory history;
        // 250 different commands with room for 200 leave 51 to 250, newest first.
        for (int i = 1; i <= 250; ++i)
            history.add(QStringLiteral("cmd %1").arg(i));
        QCOMPARE(history.entries().size(), CommandHistory::kMaxEntries);
        QCOMPARE(history.entries().first(), QStringLiteral("cmd 250"));
        QCOMPARE(history.entries().last(), QStringLiteral("cmd 51"));
        QString field;
        // The loop ends because older() gives no value at the oldest entry. Starting from an empty
        // field, it visits each kept command on the way down to "cmd 51".
        while (const std::optional<QString> older = history.older(field))
            field = *older;
        QCOMPARE(field, QStringLiteral("cmd 51"));
    }

    // Return writes what "Send" writes and logs it the same way.
    void returnSendsLikeSend()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        DebugTab &debug = *f.form->debug;
        debug.CB_TX_en->setChecked(true);
        // The reads below compare everything the board got, so whatever came before must be gone.
        f.board.drain();
        QLineEdit *field = debug.Edit_TX;
        FormFixture::typeInto(field, QStringLiteral("GPIO_RD_A00"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.board.read(), QByteArray("GPIO_RD_A00\r"));
        QVERIFY(f.form->LED_TxD->Checked());
        // The Enter key of the number pad is a different key code from Return and has to send too.
        // Together with the button that makes two more commands, read in one go.
        QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
        debug.Btn_Send->click();
        QCOMPARE(f.board.read(), QByteArray("GPIO_RD_A00\rGPIO_RD_A00\r"));
        // The log may fill a little after the send, so this check polls. Three lines: Return,
        // Enter and the button.
        QTRY_COMPARE(debug.Memo_TX->lines(), QStringList(3, QStringLiteral("GPIO_RD_A00")));
        QCOMPARE(field->text(), QStringLiteral("GPIO_RD_A00")); // the field keeps its text
    }

    // After "Send" the field holds what was sent, selected and with the
    // focus, so the next typing replaces it; the history is as before.
    void sentTextIsSelected()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        DebugTab &debug = *f.form->debug;
        f.form->PC_Main->setCurrentWidget(&debug);
        f.board.drain();
        QLineEdit *field = debug.Edit_TX;
        FormFixture::typeInto(field, QStringLiteral("GPIO_RD_A00"));
        FormFixture::clickAsUser(debug.Btn_Send);
        QCOMPARE(f.board.read(), QByteArray("GPIO_RD_A00\r"));
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(field->selectedText(), QStringLiteral("GPIO_RD_A00"));
        QTest::keyClicks(field, QStringLiteral("HELP"));
        QCOMPARE(field->text(), QStringLiteral("HELP"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.board.read(), QByteArray("HELP\r"));
        QCOMPARE(field->selectedText(), QStringLiteral("HELP"));
        QCOMPARE(debug.history().entries(), (QStringList{"HELP", "GPIO_RD_A00"}));
    }

    void returnSendsNothing_data()
    {
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty field") << true << "";
        QTest::newRow("port closed") << false << "HELP";
    }
    void returnSendsNothing()
    {
        QFETCH(bool, portOpen);
        QFETCH(QString, text);
        FormFixture f;
        // In the closed-port row the text is a valid command, so the missing port is the only
        // reason for silence.
        if (portOpen)
            QVERIFY(f.openPort());
        DebugTab &debug = *f.form->debug;
        debug.CB_TX_en->setChecked(true);
        f.board.drain();
        FormFixture::typeInto(debug.Edit_TX, text);
        QTest::keyClick(debug.Edit_TX, Qt::Key_Return);
        QCOMPARE(f.board.read(100), QByteArray());
        QVERIFY(!f.form->LED_TxD->Checked());
        // Gives a late log line the chance to appear before the log is checked for being empty.
        FormFixture::pump(50);
        QCOMPARE(debug.Memo_TX->count(), 0);
        QCOMPARE(f.errors(), QStringList());
        QTest::keyClick(debug.Edit_TX, Qt::Key_Up); // nothing was sent, nothing to walk through
        QCOMPARE(debug.Edit_TX->text(), text);
    }

    // Up brings back a sent command, Return sends it again; Down returns to
    // what was typed.
    void upAndDownWithThePort()
    {
        FormFixture f;
        QVERIFY(f.openPort());
        QLineEdit *field = f.form->debug->Edit_TX;
        // The repeated ADC_RD_A00 is kept once, so the second Up below already reaches ADC_IN_A00
        // and the third stays there.
        for (const char *command : {"ADC_IN_A00", "ADC_RD_A00", "ADC_RD_A00"}) {
            FormFixture::typeInto(field, QLatin1String(command));
            QTest::keyClick(field, Qt::Key_Return);
        }
        FormFixture::typeInto(field, QStringLiteral("GPIO_"));
        f.board.drain();
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->text(), QStringLiteral("ADC_RD_A00"));
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->text(), QStringLiteral("ADC_IN_A00"));
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->text(), QStringLiteral("ADC_IN_A00"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.board.read(), QByteArray("ADC_IN_A00\r"));
        // Sending a recalled command again adds it as the newest entry; the older one keeps its
        // place.
        QCOMPARE(f.form->debug->history().entries(),
                 (QStringList{"ADC_IN_A00", "ADC_RD_A00", "ADC_IN_A00"}));
        FormFixture::typeInto(field, QStringLiteral("GPIO_"));
        QTest::keyClick(field, Qt::Key_Up);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(field->text(), QStringLiteral("ADC_RD_A00"));
        // The first Down shows ADC_IN_A00, the newest entry, and the second the draft.
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(field->text(), QStringLiteral("GPIO_"));
        QCOMPARE(f.board.read(100), QByteArray()); // walking sends nothing
    }
};

// The form and its fields are widgets, so a full QApplication is needed.
QTEST_MAIN(CommandFieldTest)
#include "test_command_field.moc"
