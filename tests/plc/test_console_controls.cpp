// SPDX-License-Identifier: MIT
// The tab's controls, the console switch and the three targets.
#include <QtTest>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>

#include "DefaultPrograms.h"
#include "FormFixture.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"
#include "plc/ProgramBox.h"

namespace {
// Label20 is compared with these whole strings, one for each target. They go through fromUtf8
// because of the ß.
const QString kSpsHint = QString::fromUtf8("Hinweis : zum benutzen muß im STM32F4 die \"SPS Library\" aktiviert sein.");
const QString kXmcHint = QString::fromUtf8("Hinweis : zum benutzen muß das \"XMC-VESTO\" angeschlossen sein.");
const QString kF429Hint = QString::fromUtf8("Hinweis : zum benutzen muß das \"STM32F429-Basic\" angeschlossen sein.");

// Object names of the controls that follow SPS_enable: startState expects them disabled,
// enableSwitchesExactlyTheConsoleControls expects them to go on and off with the switch. A control
// that is missing here is not checked by either. SPS_RX is left out on purpose of those tests, as
// it stays enabled throughout.
const char *const kConsoleControls[] = {"SPS_AWL",      "Btn_AWL_Load", "Btn_AWL_Save", "Btn_AWL_Send",
                                        "Btn_SPS_Stop", "Btn_SPS_Clr",  "Btn_Prg_Save", "ED_BASIC_CMD",
                                        "Btn_BasicCmd_Send", "Btn_B_Run", "Btn_B_Exit", "Btn_B_Load",
                                        "Btn_B_List",   "Btn_B_New"};
// The target buttons run opposite to the list above: enabled while the console is off, disabled
// while it is on.
const char *const kTargets[] = {"RB_SPS", "RB_uBasic", "RB_uBasic2"};

// A form with the console tab in front. The base is constructed before the members, so form exists
// when plc is bound to it.
struct Tab : FormFixture {
    PlcConsoleTab &plc = *form->plc;
    Tab()
    {
        // Widgets on a page that is not current count as invisible, so seen() would be false for
        // every control without this.
        form->PC_Main->setCurrentWidget(&plc);
        pump(20);
    }
    // Whether a control is on the screen, i.e. not cut off by the panel.
    bool seen(QWidget *w)
    {
        // Layout changes arrive as posted events, so a height set just before has to be worked off
        // before the visible region is read.
        pump(20);
        // isVisible() stays true for a row that the panel cuts off; only the empty visible region
        // gives that away.
        return w->isVisible() && !w->visibleRegion().isEmpty();
    }
};
} // namespace

// Apart from the data functions, each test builds its own form, so no target, text or panel height
// carries over from one to the next.
class ConsoleControls : public QObject {
    Q_OBJECT
private slots:
    void captionsAndNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("RB_SPS") << "RB_SPS" << "STM32-SPS";
        QTest::newRow("RB_uBasic") << "RB_uBasic" << "XMC-Vesto";
        QTest::newRow("RB_uBasic2") << "RB_uBasic2" << "STM32F429-BASIC";
        QTest::newRow("SPS_enable") << "SPS_enable" << "enable";
        QTest::newRow("Btn_AWL_Load") << "Btn_AWL_Load" << "Load";
        QTest::newRow("Btn_AWL_Save") << "Btn_AWL_Save" << "Save";
        QTest::newRow("Btn_AWL_Send") << "Btn_AWL_Send" << "Send";
        QTest::newRow("Btn_SPS_Stop") << "Btn_SPS_Stop" << "Stop";
        QTest::newRow("Btn_BasicCmd_Send") << "Btn_BasicCmd_Send" << "Send";
        QTest::newRow("Btn_B_Run") << "Btn_B_Run" << "RUN";
        QTest::newRow("Btn_B_Exit") << "Btn_B_Exit" << "EXIT";
        QTest::newRow("Btn_B_Load") << "Btn_B_Load" << "LOAD";
        QTest::newRow("Btn_B_List") << "Btn_B_List" << "LIST";
        QTest::newRow("Btn_B_New") << "Btn_B_New" << "NEW";
        QTest::newRow("Btn_SPS_Clr") << "Btn_SPS_Clr" << "CLR";
        QTest::newRow("Btn_Prg_Save") << "Btn_Prg_Save" << "Save";
    }
    // The comparison is case-sensitive, which keeps "Load" of the program box apart from "LOAD" of
    // the command row.
    void captionsAndNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        Tab t;
        // QAbstractButton is the common base of radio buttons, check boxes and push buttons, so
        // one lookup serves all rows.
        QAbstractButton *b = t.find<QAbstractButton>(name);
        QVERIFY2(b, qPrintable(name));
        QCOMPARE(b->text(), caption);
    }

    void startState()
    {
        Tab t;
        PlcConsoleTab &p = t.plc;
        QVERIFY(p.RB_SPS->isChecked() && !p.RB_uBasic->isChecked() && !p.RB_uBasic2->isChecked());
        for (const char *name : kTargets)
            QVERIFY(t.find<QRadioButton>(name)->isEnabled());
        QVERIFY(!p.SPS_enable->isChecked());
        for (const char *name : kConsoleControls)
            QVERIFY2(!t.find<QWidget>(name)->isEnabled(), name);
        QCOMPARE(t.find<QLabel>("Label20")->text(), kSpsHint);
        QCOMPARE(t.find<QGroupBox>("GroupBox19")->title(), QStringLiteral("AWL"));
        QCOMPARE(t.find<QGroupBox>("GroupBox20")->title(), QStringLiteral("RX"));
        QCOMPARE(t.find<QLabel>("Label19")->text(), QStringLiteral("Fensteraufteilung kann per Maus angepasst werden"));
        QCOMPARE(t.find<QLineEdit>("ED_BASIC_CMD")->text(), QStringLiteral("TERMINAL 1"));
        QVERIFY(t.find<QSplitter>("Splitter2"));
        auto *lamp = t.find<TLedCheck>("LED_SPS");
        QCOMPARE(lamp->caption(), QStringLiteral("Activ"));
        QVERIFY(!lamp->Checked());
        auto *rx = t.find<TLogView>("SPS_RX");
        // The receive log does not depend on the switch, which is still off here.
        QVERIFY(rx->isEnabled());
        QCOMPARE(rx->count(), 0);
        auto *box = t.find<QPlainTextEdit>("SPS_AWL");
        QCOMPARE(box->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The box is locked by being disabled, not by being read-only; enabling it is enough to
        // make it editable.
        QVERIFY(!box->isReadOnly());
        QCOMPARE(boxText(*box), Expected::awlProgram());
        // The panel height decides how many rows show: 38 is one row, 76 two and 114 three. At 38
        // the Stop button is seen and the command line below it is cut off.
        QCOMPARE(t.find<QWidget>("Panel11")->height(), 38);
        QVERIFY(t.seen(p.Btn_SPS_Stop));
        QVERIFY(!t.seen(p.ED_BASIC_CMD));
    }

    void hiddenStoresHoldTheDefaultPrograms()
    {
        Tab t;
        const std::pair<const char *, QByteArray> stores[] = {
            {"Memo_AWL", Expected::awlProgram()},
            {"Memo_Basic", Expected::xmcProgram()},
            {"Memo_Basic2", Expected::f429Program()},
        };
        for (const auto &[name, program] : stores) {
            auto *store = t.find<QPlainTextEdit>(name);
            QVERIFY2(store, name);
            // The tab is current here, so a store that is not visible is hidden itself and not
            // merely on a page in the background.
            QVERIFY(!store->isVisible());
            QCOMPARE(store->lineWrapMode(), QPlainTextEdit::NoWrap);
            QCOMPARE(boxText(*store), program);
        }
    }

    // Built without Tab, whose panel is already down to 38 as startState shows.
    void panelIsFullHeightBeforeTheStartupDefaults()
    {
        AppContext context;
        FakeUi ui;
        setUi(&ui);
        TForm1 form; // never shown: the start-up defaults have not run
        QCOMPARE(form.plc->Panel11->height(), 114);
        form.plc->startupDefaults();
        QCOMPARE(form.plc->Panel11->height(), 38);
    }

    void enableSwitchesExactlyTheConsoleControls()
    {
        Tab t;
        PlcConsoleTab &p = t.plc;
        // Text, log line and lamp are set to something other than the start state, so that a
        // switch which reset any of them would be noticed.
        p.SPS_AWL->setPlainText(QStringLiteral("mine"));
        p.SPS_RX->appendLine(QStringLiteral("old"));
        p.LED_SPS->setChecked(true);
        // Two full rounds, so that a state which is right only the first time fails.
        for (bool on : {true, false, true, false}) {
            p.SPS_enable->setChecked(on);
            for (const char *name : kConsoleControls)
                QVERIFY2(t.find<QWidget>(name)->isEnabled() == on, name);
            for (const char *name : kTargets)
                QCOMPARE(t.find<QRadioButton>(name)->isEnabled(), !on);
            QVERIFY(p.SPS_RX->isEnabled());
            QCOMPARE(p.SPS_AWL->toPlainText(), QStringLiteral("mine"));
            QCOMPARE(p.SPS_RX->lines(), QStringList{"old"});
            QVERIFY(p.LED_SPS->Checked());
            QVERIFY(p.RB_SPS->isChecked());
            QCOMPARE(p.Panel11->height(), 38);
            QCOMPARE(p.Btn_SPS_Stop->text(), QStringLiteral("Stop"));
        }
    }

    // Enabling goes by the switch alone, not by what is on the screen: for XMC-Vesto the Stop
    // button is hidden, and NEW lies in a row that is cut off.
    void hiddenStopButtonIsEnabledToo()
    {
        Tab t;
        // The target has to be chosen first, since the switch disables the target buttons.
        t.plc.RB_uBasic->click();
        t.plc.SPS_enable->setChecked(true);
        QVERIFY(t.plc.Btn_SPS_Stop->isEnabled());
        QVERIFY(t.plc.Btn_B_New->isEnabled());
    }

    void targetProfiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("height");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<bool>("stopVisible");
        QTest::newRow("STM32-SPS") << "RB_SPS" << kSpsHint << "AWL" << 38 << Expected::awlProgram() << "Stop" << true;
        // The caption is checked for the invisible button too: coming from STM32F429-BASIC it must
        // go back from "show CMD" to "Stop".
        QTest::newRow("XMC-Vesto") << "RB_uBasic" << kXmcHint << "Basic" << 38 << Expected::xmcProgram() << "Stop"
                                   << false;
        QTest::newRow("STM32F429-BASIC") << "RB_uBasic2" << kF429Hint << "Basic-Programm" << 76
                                         << Expected::f429Program() << "show CMD" << true;
    }
    void targetProfiles()
    {
        QFETCH(QString, target);
        QFETCH(QString, hint);
        QFETCH(QString, group);
        QFETCH(int, height);
        QFETCH(QByteArray, program);
        QFETCH(QString, stop);
        QFETCH(bool, stopVisible);
        Tab t;
        PlcConsoleTab &p = t.plc;
        // Come from another target, so that every setting has to change.
        (target == QLatin1String("RB_uBasic2") ? p.RB_uBasic : p.RB_uBasic2)->click();
        // Choosing another target replaces the text in the box, edited or not.
        p.SPS_AWL->setPlainText(QStringLiteral("edited"));
        t.find<QRadioButton>(target)->click();
        QVERIFY(t.find<QRadioButton>(target)->isChecked());
        int selected = 0;
        for (const char *name : kTargets)
            selected += t.find<QRadioButton>(name)->isChecked() ? 1 : 0;
        QCOMPARE(selected, 1);
        QCOMPARE(p.Label20->text(), hint);
        QCOMPARE(p.GroupBox19->title(), group);
        QCOMPARE(p.Panel11->height(), height);
        QCOMPARE(p.programText(), program);
        QCOMPARE(p.Btn_SPS_Stop->text(), stop);
        // XMC-Vesto and STM32-SPS have the same height of 38, so here it is the button's own
        // visibility that differs, not the cut by the panel.
        QCOMPARE(t.seen(p.Btn_SPS_Stop), stopVisible);
        QVERIFY(t.seen(p.Btn_AWL_Send));
        // The command line is in the second row: seen at 76, cut off at 38.
        QCOMPARE(t.seen(p.ED_BASIC_CMD), height >= 76);
        QCOMPARE(t.seen(p.Btn_BasicCmd_Send), height >= 76);
        // The third row needs 114, which no target sets by itself.
        QVERIFY(!t.seen(p.Btn_B_Run));
    }

    void selectedTargetKeepsAnEditedProgram()
    {
        Tab t;
        PlcConsoleTab &p = t.plc;
        p.SPS_AWL->setPlainText(QStringLiteral("mine"));
        // A click on the target that is already selected must not load its default program over
        // the edited one.
        p.RB_SPS->click();
        QCOMPARE(p.SPS_AWL->toPlainText(), QStringLiteral("mine"));
        p.RB_uBasic2->click();
        p.SPS_AWL->setPlainText(QStringLiteral("mine too"));
        p.SPS_enable->click(); // the console on: its buttons work
        QVERIFY(t.seen(p.Btn_SPS_Stop) && p.Btn_SPS_Stop->isEnabled());
        QTest::mouseClick(p.Btn_SPS_Stop, Qt::LeftButton); // "show CMD" -> 114
        // Off again, because a disabled target button ignores the click that follows and the test
        // would prove nothing.
        p.SPS_enable->click();
        p.RB_uBasic2->click();
        QCOMPARE(p.SPS_AWL->toPlainText(), QStringLiteral("mine too"));
        // The opened third row survives as well; setting the profile anew would have put the
        // height back to 76 and the caption to "show CMD".
        QCOMPARE(p.Panel11->height(), 114);
        QCOMPARE(p.Btn_SPS_Stop->text(), QStringLiteral("hide CMD"));
    }

    void targetsAreFixedWhileTheConsoleIsOn()
    {
        Tab t;
        PlcConsoleTab &p = t.plc;
        p.SPS_enable->setChecked(true);
        // Tried both by click() and by a mouse event; a disabled button reacts to neither.
        p.RB_uBasic->click();
        QTest::mouseClick(p.RB_uBasic2, Qt::LeftButton);
        QVERIFY(p.RB_SPS->isChecked());
        QCOMPARE(p.programText(), Expected::awlProgram());
        p.SPS_enable->setChecked(false);
        // The same click as before now works, so it was the switch that held it back.
        QTest::mouseClick(p.RB_uBasic2, Qt::LeftButton);
        QVERIFY(p.RB_uBasic2->isChecked());
        QCOMPARE(p.programText(), Expected::f429Program());
    }

    void showCmdTogglesRowThree()
    {
        Tab t;
        PlcConsoleTab &p = t.plc;
        p.RB_uBasic2->click();
        // click() does nothing on a disabled button, so the console must be on before the presses
        // below.
        p.SPS_enable->setChecked(true);
        QVERIFY(!t.seen(p.Btn_B_Run));
        // From 76 the presses give 114, 76 and 114 again; the odd number leaves the third row open
        // for the height check at the end.
        const std::pair<int, const char *> presses[] = {{114, "hide CMD"}, {76, "show CMD"}, {114, "hide CMD"}};
        for (const auto &[height, caption] : presses) {
            p.Btn_SPS_Stop->click();
            QCOMPARE(p.Panel11->height(), height);
            QCOMPARE(p.Btn_SPS_Stop->text(), QLatin1String(caption));
            for (QWidget *w : {p.Btn_B_Run, p.Btn_B_Exit, p.Btn_B_Load, p.Btn_B_List, p.Btn_B_New})
                QCOMPARE(t.seen(w), height == 114);
            // The second row stays on the screen in both positions.
            QVERIFY(t.seen(p.ED_BASIC_CMD));
        }
        // The program box grows when the panel shrinks.
        const int tall = p.SPS_AWL->height();
        // Measured with the panel at 114; this fourth press takes it back to 76, and the box must
        // gain from it.
        p.Btn_SPS_Stop->click();
        t.pump(20);
        QVERIFY(p.SPS_AWL->height() > tall);
    }
};

// Real widgets need the QApplication that this main creates; the guiless variant would not do.
QTEST_MAIN(ConsoleControls)
#include "test_console_controls.moc"
