// SPDX-License-Identifier: MIT
// The "Skript" window against the demo board, as a user works it: the
// user's own command goes out and is answered while a script waits, "Stopp"
// during an upload cancels it, a runaway loop leaves the window answering
// until it is stopped, and a script with a syntax error sends nothing.
#include <QCheckBox>
#include <QTabWidget>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "FormFixture.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "link/DebugTab.h"
#include "link/ScriptWindow.h"
#include "link/SerialLink.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"

namespace {

struct Window {
    FormFixture f{FormFixture::Time::System, AppContext::Demo::Offered};
    QTemporaryDir dir;
    ScriptWindow *w = nullptr;

    bool open()
    {
        f.form->show();
        if (!QTest::qWaitForWindowExposed(f.form.get()))
            return false;
        f.form->PC_Main->setCurrentWidget(f.form->comSettings);
        QComboBox *list = f.form->comSettings->CB_ComPort;
        FormFixture::userPick(list, list->findText(DemoBoard::portName()));
        FormFixture::clickAsUser(f.form->comSettings->Btn_ComOpen);
        f.form->PC_Main->setCurrentWidget(f.form->debug);
        FormFixture::clickAsUser(f.form->debug->CB_RX_en);
        FormFixture::clickAsUser(f.form->debug->Btn_Script);
        w = f.form->debug->scriptWindow;
        return f.form->LED_Comport->Checked() && QTest::qWaitForWindowExposed(w) &&
               f.form->debug->CB_RX_en->isChecked();
    }
    QString file(const QString &name, const QByteArray &text)
    {
        QFile out(dir.filePath(name));
        if (out.open(QIODevice::WriteOnly))
            out.write(text);
        return out.fileName();
    }
    void start(const QString &path)
    {
        FormFixture::typeInto(w->ED_ScriptFile, path);
        FormFixture::clickAsUser(w->Btn_ScriptRun);
    }
    QStringList steps() const
    {
        QStringList out;
        for (int i = 0; i < w->TV_ScriptSteps->topLevelItemCount(); ++i)
            out << w->TV_ScriptSteps->topLevelItem(i)->text(0) + QLatin1Char('=') +
                       w->TV_ScriptSteps->topLevelItem(i)->text(1);
        return out;
    }
    QString reason(int row) const { return w->TV_ScriptSteps->topLevelItem(row)->text(3); }
};

} // namespace

class TestScriptWindow : public QObject {
    Q_OBJECT
private slots:
    void theUserTypesWhileTheScriptWaits()
    {
        Window s;
        QVERIFY(s.open());
        s.start(s.file(QStringLiteral("wait.lua"),
                       "step('wait', function()\n"
                       "  send('GPIO_OUT_B03')\n  expect('^OK')\n"
                       "  local _, level = expect('^GPIO_RD_B03=(%d)', 10000)\n"
                       "  check(level == '0', level)\nend)\n"));
        QTRY_COMPARE(s.steps(), QStringList{QStringLiteral("wait=wartet")});
        // While the script waits, the user asks the board themself.
        FormFixture::typeInto(s.f.form->debug->Edit_TX, QStringLiteral("GPIO_RD_B03"));
        QTest::keyClick(s.f.form->debug->Edit_TX, Qt::Key_Return);
        QTRY_COMPARE(s.steps(), QStringList{QStringLiteral("wait=bestanden")});
        // The user's answer is in the receive log as always, after the script's.
        const QStringList rx = s.f.form->debug->Memo_RX->lines();
        QVERIFY2(rx.indexOf(QStringLiteral("GPIO_RD_B03=0")) > rx.indexOf(QStringLiteral("OK")), qPrintable(rx.join('\n')));
        QVERIFY(s.w->LB_ScriptResult->text().startsWith(QStringLiteral("Alle Schritte bestanden")));
    }

    void stopDuringAnUploadCancelsIt()
    {
        Window s;
        QVERIFY(s.open());
        // A long program: the upload runs for a while.
        QByteArray program;
        for (int i = 1; i <= 20000; ++i)
            program += QByteArray::number(i * 10) + " REM line of a long program to upload\n";
        s.file(QStringLiteral("long.bas"), program);
        s.start(s.file(QStringLiteral("upload.lua"), "step('upload', function()\n  upload('long.bas')\nend)\n"
                                                     "step('after', function() end)\n"));
        QTRY_VERIFY(s.f.form->link().sending());
        FormFixture::clickAsUser(s.w->Btn_ScriptStop);
        QVERIFY(!s.f.form->link().sending());
        QCOMPARE(s.steps(), QStringList{QStringLiteral("upload=fehlgeschlagen")});
        // The reason says how far the upload got.
        const QRegularExpression cut(QStringLiteral("^upload\\.lua: gestoppt \\(the send was cancelled after (\\d+) of (\\d+) bytes\\)$"));
        const QRegularExpressionMatch got = cut.match(s.reason(0));
        QVERIFY2(got.hasMatch(), qPrintable(s.reason(0)));
        QVERIFY(got.captured(1).toLongLong() < got.captured(2).toLongLong());
        QVERIFY(s.w->Btn_ScriptRun->isEnabled());
        QVERIFY(!s.w->Btn_ScriptStop->isEnabled());
        // The port is as before: command lines go out and are answered (the
        // board may hold the cut line: the first command ends it).
        for (int i = 0; i < 2; ++i) {
            FormFixture::typeInto(s.f.form->debug->Edit_TX, QStringLiteral("SPS_STOP"));
            QTest::keyClick(s.f.form->debug->Edit_TX, Qt::Key_Return);
        }
        QTRY_VERIFY(s.f.form->debug->Memo_RX->lines().contains(QStringLiteral("SPS_OFFLINE")));
    }

    void theWindowAnswersDuringARunawayLoop()
    {
        Window s;
        QVERIFY(s.open());
        // While the loop runs, the user types a command (a timer of the test
        // stands in for the hand: the test itself waits for the click below).
        QStringList whileLooping;
        QTimer::singleShot(300, s.w, [&] {
            whileLooping = s.steps();
            FormFixture::typeInto(s.f.form->debug->Edit_TX, QStringLiteral("SPS_STOP"));
            QTest::keyClick(s.f.form->debug->Edit_TX, Qt::Key_Return);
        });
        s.start(s.file(QStringLiteral("spin.lua"), "step('spin', function()\n  while true do end\nend)\n"
                                                   "step('after', function() end)\n"));
        QTRY_COMPARE(s.steps(), (QStringList{QStringLiteral("spin=fehlgeschlagen"), QStringLiteral("after=bestanden")}));
        QCOMPARE(whileLooping, QStringList{QString::fromUtf8("spin=läuft")});
        QCOMPARE(s.reason(0), QStringLiteral("spin.lua:2: the script ran for more than 1000 ms without waiting"));
        QTRY_VERIFY(s.f.form->debug->Memo_RX->lines().contains(QStringLiteral("SPS_OFFLINE")));
    }

    void stopDuringARunawayLoop()
    {
        Window s;
        QVERIFY(s.open());
        QTimer::singleShot(200, s.w, [&] { FormFixture::clickAsUser(s.w->Btn_ScriptStop); });
        QElapsedTimer took;
        took.start();
        s.start(s.file(QStringLiteral("spin.lua"), "while true do end\n"));
        QTRY_VERIFY(s.w->Btn_ScriptRun->isEnabled());
        QVERIFY(took.elapsed() < 900); // before the runaway watch
        QCOMPARE(s.steps(), QStringList{QStringLiteral("spin.lua=fehlgeschlagen")});
        QCOMPARE(s.reason(0), QStringLiteral("spin.lua: gestoppt"));
        QVERIFY(s.w->LB_ScriptResult->text().startsWith(QStringLiteral("Gestoppt")));
    }

    void aSyntaxErrorSendsNothing()
    {
        Window s;
        QVERIFY(s.open());
        s.start(s.file(QStringLiteral("bad.lua"), "send('HELP')\nstep('x', function()\n"));
        QCOMPARE(s.f.errors(), QStringList{QStringLiteral("Skript nicht gestartet.")});
        QVERIFY2(s.w->LB_ScriptResult->text().startsWith(QStringLiteral("bad.lua:3:")), qPrintable(s.w->LB_ScriptResult->text()));
        FormFixture::pump(100);
        QVERIFY(s.f.form->debug->Memo_RX->lines().isEmpty());
        QVERIFY(s.w->Btn_ScriptRun->isEnabled());
    }
};

QTEST_MAIN(TestScriptWindow)
#include "test_script_window.moc"
