// SPDX-License-Identifier: MIT
// The main window after start-up: frame, tabs, "COM-Settings" and "Debug"
// controls found by name with their captions and initial states, and the
// start-up defaults applied exactly once.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>

#include "FormFixture.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "base/TPrecTimer.h"
#include "widgets/TStatusBar.h"

// Compares the window's captions, initial states and start-up values with fixed literals, with a
// fresh FormFixture per slot, so nothing a slot clicks can reach the next. Controls are looked up
// by object name and type, which makes those names part of the contract: renaming one breaks its
// slot even if the window looks the same. Two slots go beyond reading: one changes the selections
// and provokes the events that could reapply the defaults, the other switches between the two baud
// sources.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void frame()
    {
        FormFixture f;
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Kestrel_Terminal  |  Version 1.8"));
        QCOMPARE(f.find<QLabel>("Label1")->text(), QString::fromUtf8("Terminal-Programm für das Kestrel-Board"));
        for (const char *name : {"LED_Comport", "LED_TxD", "LED_RxD"}) {
            auto *lamp = f.find<TLedCheck>(name);
            QVERIFY2(lamp, name);
            QVERIFY(!lamp->Checked());
        }
        QCOMPARE(f.find<TLedCheck>("LED_Comport")->caption(), QStringLiteral("Comport"));
        auto *tabs = f.find<QTabWidget>("PC_Main");
        const QStringList captions{"COM-Settings", "Debug", "Send-File", "Receive-File", "Terminal", "SPS / uBasic"};
        // The loop runs over the expected captions and would not notice a seventh tab; the count
        // does.
        QCOMPARE(tabs->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(tabs->tabText(i), captions[i]);
        auto *bar = f.find<TStatusBar>("StatusBar");
        QCOMPARE(bar->panelCount(), 3);
        QVERIFY(!bar->panelText(1).isEmpty());
        QVERIFY(!bar->panelText(2).isEmpty());
        // The web address is recognised by its start, also where it is cut.
        QVERIFY2(bar->shownText(1).startsWith(QLatin1String("https://")), qPrintable(bar->shownText(1)));
    }

    void startupDefaults()
    {
        FormFixture f;
        QVERIFY(f.form->started());
        QCOMPARE(f.find<QTabWidget>("PC_Main")->currentIndex(), 0);
        QCOMPARE(f.find<QComboBox>("CB_ComPort")->currentText(), QStringLiteral("COM1"));
        QCOMPARE(f.find<QComboBox>("CB_Baud")->currentText(), QStringLiteral("115200 bd"));
        QCOMPARE(f.find<TStatusBar>("StatusBar")->panelText(0), QStringLiteral("Comport = closed"));
        for (TPrecTimer *t : {f.form->Timer_Tx, f.form->Timer_Rx, f.form->Timer_Repeat, f.form->GPIO_Repeat,
                              f.form->Toggle_Repeat, f.form->ADC_Repeat})
            QVERIFY2(!t->Enabled(), qPrintable(t->objectName()));
        QCOMPARE(f.form->Timer_Tx->Interval(), 100);
        QVERIFY(!f.form->Timer_Tx->Periodic());
        // The receive watchdog has to be periodic: in pause mode one tick only clears the mark
        // that data came, and a later tick without data ends the block. With data at 0 ms and 190
        // ms, the ticks at 100 and 200 clear the mark and the one at 300 ends the block.
        QCOMPARE(f.form->Timer_Rx->Interval(), 100);
        QVERIFY(f.form->Timer_Rx->Periodic());
    }

    void startupDefaultsOnlyOnce()
    {
        FormFixture f;
        auto *tabs = f.find<QTabWidget>("PC_Main");
        auto *ports = f.find<QComboBox>("CB_ComPort");
        // Both choices differ from the defaults, tab 0 and COM1, so a second run of the defaults
        // would show: index 3 is Receive-File, index 4 is COM5.
        tabs->setCurrentIndex(3);
        ports->setCurrentIndex(4);
        // A failed open shows its box; afterwards the user's choices stay.
        f.find<QPushButton>("Btn_ComOpen")->click();
        QCOMPARE(f.ui.messages.size(), 1);
        // sendEvent delivers at once, without the event queue, so the event may live on the stack
        // and has been handled when the call returns.
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(f.form.get(), &activate);
        // Hiding and showing gives the window another show event, the second occasion for start-up
        // code to run again.
        f.form->hide();
        f.form->show();
        QCOMPARE(tabs->currentIndex(), 3);
        QCOMPARE(ports->currentIndex(), 4);
    }

    void comSettingsTab()
    {
        FormFixture f;
        auto *ports = f.find<QComboBox>("CB_ComPort");
        // Only a lower bound, so further entries are accepted; the first twenty are fixed, index 0
        // being COM1 and index 19 COM20.
        QVERIFY(ports->count() >= 20);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(ports->itemText(i), QStringLiteral("COM%1").arg(i + 1));
        auto *baud = f.find<QComboBox>("CB_Baud");
        const QStringList rates{"4800 bd", "9600 bd", "14400 bd", "19200 bd", "38400 bd", "57600 bd", "115200 bd"};
        QCOMPARE(baud->count(), rates.size());
        for (int i = 0; i < rates.size(); ++i)
            QCOMPARE(baud->itemText(i), rates[i]);
        QVERIFY(baud->isEnabled());
        QVERIFY(f.find<QRadioButton>("RB_Std")->isChecked());
        QCOMPARE(f.find<QRadioButton>("RB_Std")->text(), QStringLiteral("standard"));
        QVERIFY(!f.find<QRadioButton>("RB_User")->isChecked());
        QCOMPARE(f.find<QRadioButton>("RB_User")->text(), QStringLiteral("user defined"));
        auto *user = f.find<QLineEdit>("ED_UserBaud");
        QCOMPARE(user->text(), QStringLiteral("921600"));
        QVERIFY(!user->isEnabled());
        QCOMPARE(f.find<QLabel>("Label16")->text(), QStringLiteral("Baud"));
        QCOMPARE(f.find<QLabel>("Label7")->text(), QStringLiteral("Vorsicht...kein check ob Port frei oder vorhanden"));
        QCOMPARE(f.find<QPushButton>("Btn_ComOpen")->text(), QStringLiteral("Open"));
        QCOMPARE(f.find<QPushButton>("Btn_ComCLose")->text(), QStringLiteral("Close"));
        // The two fields show the line rules as hex and take no input; 0D is the CR at which the
        // reception tests see a line end.
        QCOMPARE(f.find<QLineEdit>("ED_EZ")->text(), QStringLiteral("20-7E"));
        QVERIFY(f.find<QLineEdit>("ED_EZ")->isReadOnly());
        QCOMPARE(f.find<QLineEdit>("ED_LZ")->text(), QStringLiteral("0D"));
        QVERIFY(f.find<QLineEdit>("ED_LZ")->isReadOnly());
        QCOMPARE(f.find<QLabel>("Label17")->text(), QStringLiteral("Erlaubte Zeichen :"));
        QCOMPARE(f.find<QLabel>("Label15")->text(), QStringLiteral("Endekennung :"));
        QCOMPARE(f.find<QLabel>("Label2")->text(), QStringLiteral("Hex"));
        QCOMPARE(f.find<QLabel>("Label18")->text(), QStringLiteral("Hex"));
        QStringList groups;
        // findChildren also descends into nested widgets, and the titles are then only searched
        // for, so neither nesting, order nor an additional group matters.
        for (auto *g : f.form->comSettings->findChildren<QGroupBox *>())
            groups << g->title();
        for (const char *title : {"Port", "Baudrate", "Schnittstelle", "Info", "Definitionen (String send + receive)"})
            QVERIFY2(groups.contains(QLatin1String(title)), title);
    }

    void debugTab()
    {
        FormFixture f;
        QCOMPARE(f.find<QLineEdit>("Edit_TX")->text(), QStringLiteral("HELP"));
        QCOMPARE(f.find<QPushButton>("Btn_Send")->text(), QStringLiteral("Send"));
        QCOMPARE(f.find<QLabel>("Label70")->text(),
                 QStringLiteral("> hier kann ein beliebiger String per V24 gesendet werden"));
        QCOMPARE(f.find<QLabel>("Label71")->text(), QStringLiteral("Fensteraufteilung kann per Maus angepasst werden"));
        for (const char *log : {"Memo_TX", "Memo_RX"}) {
            QVERIFY2(f.find<TLogView>(log), log);
            QCOMPARE(f.find<TLogView>(log)->count(), 0);
        }
        // Off at the start means that received lines stay out of Memo_RX until the user checks
        // CB_RX_en, whatever the other consumers show.
        for (const char *box : {"CB_TX_en", "CB_RX_en"}) {
            QCOMPARE(f.find<QCheckBox>(box)->text(), QStringLiteral("enable"));
            QVERIFY(!f.find<QCheckBox>(box)->isChecked());
        }
        QCOMPARE(f.find<QCheckBox>("CB_RX_TS")->text(), QStringLiteral("RX-Timestamp"));
        QVERIFY(!f.find<QCheckBox>("CB_RX_TS")->isChecked());
        QCOMPARE(f.find<QPushButton>("Btn_TX_CLR")->text(), QStringLiteral("CLR"));
        QCOMPARE(f.find<QPushButton>("Btn_RX_CLR")->text(), QStringLiteral("CLR"));
        QCOMPARE(f.find<QPushButton>("Btn_RX_Save")->text(), QStringLiteral("Save"));
        QVERIFY(f.find<QSplitter>("Splitter1"));
    }

    void baudRadioButtons()
    {
        FormFixture f;
        auto *user = f.find<QRadioButton>("RB_User");
        auto *std = f.find<QRadioButton>("RB_Std");
        // click() acts as the user does and emits clicked(), which setChecked() would not, so a
        // handler on either signal is exercised.
        user->click();
        QVERIFY(f.find<QLineEdit>("ED_UserBaud")->isEnabled());
        QVERIFY(!f.find<QComboBox>("CB_Baud")->isEnabled());
        std->click();
        QVERIFY(!f.find<QLineEdit>("ED_UserBaud")->isEnabled());
        QVERIFY(f.find<QComboBox>("CB_Baud")->isEnabled());
    }
};

// QTEST_MAIN supplies the QApplication that widgets need. The class is declared in a .cpp file, so
// its moc output must be included below, or the meta-object is missing at link time.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
