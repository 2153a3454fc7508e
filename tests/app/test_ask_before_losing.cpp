// SPDX-License-Identifier: MIT
// "Vor dem Überschreiben fragen" on "COM-Settings": unchecked (as at a first
// start) every save replaces an existing file and the program box is replaced
// by a target switch or "Load" without a question; checked, each of them asks
// first and "Nein" leaves the file, the box and the target as they were.

#include <QtTest>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "FileContent.h"
#include "FormFixture.h"
#include "SaveButtons.h"
#include "link/ComSettingsTab.h"
#include "widgets/UiSeam.h"

namespace {

// Leaves the bytes on disk when it returns, since the QFile is closed as it goes out of scope.
// QVERIFY and QCOMPARE return from this helper only: after a failure the test counts as failed,
// but the caller still runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The fixture's window with a directory of its own for the files, removed again with the fixture.
// The plc reference may be taken from form because the base class is constructed before the
// members.
struct Window : FormFixture {
    QTemporaryDir dir;
    PlcConsoleTab &plc = *form->plc;

    // Ticks the box as a user does, on its tab.
    void askBeforeLosing()
    {
        // A widget on a tab page that is not in front is hidden, so the page comes forward before
        // the click. Callers that click elsewhere afterwards have to bring their own tab back.
        form->PC_Main->setCurrentWidget(form->comSettings);
        QCheckBox *box = form->comSettings->CB_AskOverwrite;
        clickAsUser(box, Qt::LeftButton, QPoint(8, box->height() / 2)); // on its square
        QVERIFY(form->comSettings->CB_AskOverwrite->isChecked());
    }
    // The user edits the program box (the console on).
    void editProgram()
    {
        // This click toggles, so the helper counts on the console being off and is good for one
        // call per window; a second call would switch the console off again.
        plc.SPS_enable->click();
        form->PC_Main->setCurrentWidget(&plc);
        clickAsUser(plc.SPS_AWL);
        // The click above puts the cursor wherever it lands in the text. Ctrl+End moves it to the
        // end of the document, so the typed words become the last ones, which the callers can
        // check with endsWith.
        QTest::keyClick(plc.SPS_AWL, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(plc.SPS_AWL, QStringLiteral("my edit"));
    }
};

} // namespace

// Each test builds a fresh window, so no tick, answer or file carries over from one row to the
// next. Answers to the dialogs are queued in ui.fileAnswers and ui.yesAnswers before the action
// that opens them; ui.questions is read afterwards to see what was asked.
class AskBeforeLosingTest : public QObject {
    Q_OBJECT
private slots:
    void startState()
    {
        FormFixture f;
        QCheckBox *box = f.find<QCheckBox>(QStringLiteral("CB_AskOverwrite"));
        QVERIFY(box);
        QCOMPARE(box->text(), QString::fromUtf8("Vor dem Überschreiben fragen"));
        QVERIFY(!box->isChecked());
        QVERIFY(f.form->comSettings->isAncestorOf(box));
    }

    // Five saves by three cases give 15 rows. The fourth combination, no asking but "yes", is left
    // out because there is no question that the answer could belong to.
    void eachSaveAsksBeforeReplacing_data()
    {
        QTest::addColumn<Which>("which");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("yes");
        const std::pair<const char *, Which> saves[] = {{"receive log", Which::ReceiveLog},
                                                        {"capture as text", Which::CaptureText},
                                                        {"capture as binary", Which::CaptureBinary},
                                                        {"program", Which::Program},
                                                        {"console log", Which::ConsoleLog}};
        for (const auto &[name, which] : saves) {
            // The last value means nothing here: the test queues an answer only when ask is true.
            QTest::addRow("%s, without the box", name) << which << false << false;
            QTest::addRow("%s, Nein", name) << which << true << false;
            QTest::addRow("%s, Ja", name) << which << true << true;
        }
    }
    void eachSaveAsksBeforeReplacing()
    {
        QFETCH(Which, which);
        QFETCH(bool, ask);
        QFETCH(bool, yes);
        Window f;
        QVERIFY(f.openPort());
        // One set-up serves all five saves, so the receivers are switched on before the board
        // sends.
        f.form->debug->CB_RX_en->click();
        f.form->receiveFile->CB_RF_en->click();
        f.plc.SPS_enable->click();
        f.boardSends("from the board\r");
        const QString path = f.dir.filePath(QStringLiteral("prog.bas"));
        // This text serves as the marker: a file that still equals it was kept, one that differs
        // was replaced. What exactly a save writes is not checked here.
        const QByteArray work = "10 PRINT \"the user's work\"\r\n";
        writeFile(path, work);
        if (ask) {
            f.askBeforeLosing();
            f.ui.yesAnswers << yes;
        }
        clickSave(f, which, path);
        // Must come before the file is compared. For "Nein" an unchanged file would prove nothing
        // while a save might still be under way.
        f.waitForSaves();
        if (!ask) {
            QCOMPARE(f.ui.questions.size(), 0);
            QTRY_VERIFY(contentOf(path) != work);
            return;
        }
        // The count is checked first because the next line reads element 0.
        QCOMPARE(f.ui.questions.size(), 1);
        QCOMPARE(f.ui.questions[0].text, replaceQuestion(path));
        // Checked apart from replaceQuestion(), so the file's name has to be in the question even
        // if the wording of that function changes.
        QVERIFY(f.ui.questions[0].text.contains(QStringLiteral("prog.bas")));
        if (yes)
            QTRY_VERIFY(contentOf(path) != work);
        else
            QCOMPARE(contentOf(path), work);
        // Holds for "Ja" and for "Nein": no second file, such as a temporary or backup copy, stays
        // beside the target.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("prog.bas")});
        QVERIFY(f.errors().isEmpty());
    }

    // A file that is not there yet is written without a question.
    void aNewFileIsNotAskedFor()
    {
        Window f;
        // With the box ticked, the missing question can only come from the file being new.
        f.askBeforeLosing();
        const QString path = f.dir.filePath(QStringLiteral("new.txt"));
        clickSave(f, Which::ReceiveLog, path);
        f.waitForSaves();
        QCOMPARE(f.ui.questions.size(), 0);
        QTRY_VERIFY(QFileInfo::exists(path));
    }

    // Two ways to lose the edits by three cases, six rows in all; as with the saves, the answer in
    // the rows without the box is not used.
    void editsAreDroppedOnlyWhenAllowed_data()
    {
        QTest::addColumn<bool>("load");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("yes");
        for (bool load : {false, true}) {
            const char *name = load ? "Load" : "target switch";
            QTest::addRow("%s, without the box", name) << load << false << false;
            QTest::addRow("%s, Nein", name) << load << true << false;
            QTest::addRow("%s, Ja", name) << load << true << true;
        }
    }
    void editsAreDroppedOnlyWhenAllowed()
    {
        QFETCH(bool, load);
        QFETCH(bool, ask);
        QFETCH(bool, yes);
        Window f;
        if (ask) {
            f.askBeforeLosing();
            f.ui.yesAnswers << yes;
        }
        // Comes after askBeforeLosing(), which leaves "COM-Settings" in front. editProgram()
        // brings the console's tab forward again, where the later clicks have to land.
        f.editProgram();
        const QString edited = f.plc.SPS_AWL->toPlainText();
        // Makes sure that the typing arrived; otherwise the comparison with the box at the end
        // would say nothing about edits.
        QVERIFY(edited.endsWith(QStringLiteral("my edit")));
        const QString caption = f.plc.GroupBox19->title();
        if (load) {
            const QString file = f.dir.filePath(QStringLiteral("other.txt"));
            writeFile(file, "LD I0.0\r\n");
            f.ui.fileAnswers << file;
            FormFixture::clickAsUser(f.plc.Btn_AWL_Load);
        } else {
            f.plc.SPS_enable->click(); // the targets can be picked with the console off
            FormFixture::clickAsUser(f.plc.RB_uBasic);
        }
        QCOMPARE(f.ui.questions.size(), ask ? 1 : 0);
        if (ask)
            QCOMPARE(f.ui.questions[0].text, PlcConsoleTab::dropQuestion());
        // Only "asked and refused" keeps the edits: ask=true, yes=false gives true, while
        // false/false and true/true both give false.
        const bool kept = ask && !yes;
        // Compares two truth values, so one line covers both outcomes: the text must be unchanged
        // when kept and must be different when not.
        QCOMPARE(f.plc.SPS_AWL->toPlainText() == edited, kept);
        if (!load) {
            // Clicking a radio button checks it at once, so after "Nein" the choice has to be back
            // on RB_SPS, and the group's caption with it, or the window would show a target that
            // the box does not belong to.
            QCOMPARE(f.plc.RB_SPS->isChecked(), kept);
            QCOMPARE(f.plc.RB_uBasic->isChecked(), !kept);
            QCOMPARE(f.plc.GroupBox19->title() == caption, kept);
        }
    }

    // A box as the target or a file gave it is dropped without a question,
    // also right after a save of the edits.
    void anUneditedBoxIsNotAskedFor()
    {
        Window f;
        f.askBeforeLosing();
        f.editProgram();
        // The name is new in the directory, so the save itself raises no replace question,
        // although the box is ticked.
        f.ui.fileAnswers << f.dir.filePath(QStringLiteral("saved.txt"));
        f.plc.Btn_AWL_Save->click();
        f.waitForSaves();
        f.plc.SPS_enable->click();
        // Two switches in a row for the two cases: the first meets edits that were just saved, the
        // second a box nobody has typed in since the target changed.
        FormFixture::clickAsUser(f.plc.RB_uBasic2);
        FormFixture::clickAsUser(f.plc.RB_SPS);
        QCOMPARE(f.ui.questions.size(), 0);
        QVERIFY(f.plc.RB_SPS->isChecked());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(AskBeforeLosingTest)
#include "test_ask_before_losing.moc"
