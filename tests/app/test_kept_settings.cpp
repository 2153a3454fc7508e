// SPDX-License-Identifier: MIT
// "Einstellungen merken" on "COM-Settings": checked, what the user set is
// kept at exit and back at the next start, over the start-up defaults;
// unchecked (as at a first start), nothing is kept and the next start is a
// first one again. Two starts share one scratch configuration folder, never
// the user's. A damaged or foreign file there is ignored.

#include <QtTest>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWindow>
#include <memory>

#include "FormFixture.h"
#include "app/SettingsStore.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "link/PortList.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "widgets/TStatusBar.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/TerminalTab.h"

namespace {

// Drags a splitter's handle by dx pixels with the mouse.
void dragHandle(QSplitter *splitter, int dx)
{
    QWidget *handle = splitter->handle(1);
    QWindow *window = handle->window()->windowHandle();
    const QPoint from = window->mapFromGlobal(handle->mapToGlobal(handle->rect().center()));
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, from + QPoint(dx * step / 4, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

// The window's tabs one by one, as a user clicks through them.
void showTab(FormFixture &f, QWidget *tab) { f.form->PC_Main->setCurrentWidget(tab); }

// The kept check boxes, by name.
const QStringList kKeptBoxes{"CB_Reconnect", "CB_TX_en", "CB_RX_en", "CB_RX_TS", "CB_RF_en", "SPS_enable", "Terminal_EN"};

// Clicks the box's tab in the tab bar, then the box's square.
void clickBox(FormFixture &f, QCheckBox *box)
{
    QTabBar *bar = f.form->PC_Main->tabBar();
    for (int i = 0; i < f.form->PC_Main->count(); ++i)
        if (f.form->PC_Main->widget(i)->isAncestorOf(box))
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
}

} // namespace

class KeptSettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> config_;
    QString settingsFile() const { return SettingsStore::defaultPath(); }

private slots:
    void init()
    {
        config_ = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_->path()));
    }
    void cleanup() { config_.reset(); }

    void theFileLivesInTheConfigurationFolder()
    {
        QCOMPARE(settingsFile(), config_->filePath(QStringLiteral("kestrel-terminal/kestrel-terminal.conf")));
    }

    void uncheckedAtAFirstStart()
    {
        FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
        QCheckBox *box = f.find<QCheckBox>(QStringLiteral("CB_Remember"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Einstellungen merken"));
        QVERIFY(!box->isChecked());
        QVERIFY(f.form->comSettings->isAncestorOf(box));
        // Set up and closed without it: nothing is written.
        f.form->debug->CB_RX_en->click();
        f.form->close();
        QVERIFY(!QFileInfo::exists(settingsFile()));
        QVERIFY(QDir(config_->path()).isEmpty());
    }

    void keptAcrossTwoStarts()
    {
        QTemporaryDir files;
        QDir().mkpath(files.filePath(QStringLiteral("in")));
        QDir().mkpath(files.filePath(QStringLiteral("logs")));
        const QString sendFile = files.filePath(QStringLiteral("in/data.bin"));
        QFile data(sendFile);
        QVERIFY(data.open(QIODevice::WriteOnly) && data.write("AB") == 2);
        data.close();
        PtyPair desk; // the same board at both starts
        QList<int> debugSizes;
        QSize keptSize;
        {
            FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
            ComSettingsTab &com = *f.form->comSettings;
            DebugTab &debug = *f.form->debug;
            f.form->resize(f.form->minimumSizeHint() + QSize(160, 30));
            f.form->move(30, 20);
            keptSize = f.form->size();
            QVERIFY(keptSize != QSize(900, 640)); // not the size of a first start
            com.CB_Remember->click();
            FormFixture::typePortName(com.CB_ComPort, desk.slavePath());
            com.RB_User->click();
            FormFixture::typeInto(com.ED_UserBaud, QStringLiteral("250000"));
            com.CB_Reconnect->click();
            showTab(f, &debug);
            FormFixture::userPick(debug.CB_RxEol, debug.CB_RxEol->findText(QStringLiteral("LF")));
            FormFixture::userPick(debug.CB_TxEol, debug.CB_TxEol->findText(QStringLiteral("CR LF")));
            debug.CB_TX_en->click();
            debug.CB_RX_en->click();
            debug.CB_RX_TS->click();
            const int before = debug.Splitter1->sizes().first();
            dragHandle(debug.Splitter1, -60);
            debugSizes = debug.Splitter1->sizes();
            QVERIFY2(debugSizes.first() <= before - 50, qPrintable(QStringLiteral("%1 -> %2, right min %3").arg(before).arg(debugSizes.first()).arg(debug.Splitter1->widget(1)->minimumSizeHint().width())));
            f.ui.fileAnswers << files.filePath(QStringLiteral("logs/rx.txt"));
            debug.Btn_RX_Save->click();
            f.ui.fileAnswers << sendFile;
            f.form->sendFile->BtnLoad->click();
            f.waitForLoad();
            f.form->receiveFile->CB_RF_en->click();
            f.form->plc->SPS_enable->click();
            f.form->terminal->Terminal_EN->click();
            f.form->close();
            QVERIFY(QFileInfo::exists(settingsFile()));
        }
        {
            FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
            ComSettingsTab &com = *f.form->comSettings;
            DebugTab &debug = *f.form->debug;
            QVERIFY(com.CB_Remember->isChecked());
            QCOMPARE(com.CB_ComPort->currentText(), desk.slavePath());
            QVERIFY(com.RB_User->isChecked() && !com.RB_Std->isChecked());
            QVERIFY(com.ED_UserBaud->isEnabled() && !com.CB_Baud->isEnabled());
            QCOMPARE(com.ED_UserBaud->text(), QStringLiteral("250000"));
            QVERIFY(com.CB_Reconnect->isChecked());
            QCOMPARE(debug.CB_RxEol->currentText(), QStringLiteral("LF"));
            QCOMPARE(debug.CB_TxEol->currentText(), QStringLiteral("CR LF"));
            QVERIFY(debug.CB_TX_en->isChecked() && debug.CB_RX_en->isChecked() && debug.CB_RX_TS->isChecked());
            QVERIFY(f.form->receiveFile->CB_RF_en->isChecked());
            QVERIFY(f.form->plc->SPS_enable->isChecked());
            QVERIFY(f.form->terminal->Terminal_EN->isChecked());
            QVERIFY(f.form->terminal->Terminal_Main->isEnabled()); // its handler ran
            QCOMPARE(f.form->size(), keptSize);
            QCOMPARE(f.form->pos(), QPoint(30, 20));
            QCOMPARE(f.form->PC_Main->currentIndex(), 0); // the start-up defaults still hold
            showTab(f, &debug);
            QTRY_COMPARE(debug.Splitter1->sizes(), debugSizes);

            // It works as set: one click opens at the kept rate, the line ends apply.
            showTab(f, &com);
            FormFixture::clickAsUser(com.Btn_ComOpen);
            QCOMPARE(f.ui.messages.size(), 0);
            QVERIFY(f.form->LED_Comport->Checked());
            QCOMPARE(f.form->StatusBar->panelText(0),
                     QStringLiteral("Comport = %1 / 250000 bd").arg(desk.slavePath()));
            desk.write("a\nb\n");
            QTRY_COMPARE(debug.Memo_RX->lines().size(), 4); // two lines, each under its time stamp
            debug.Btn_Send->click();
            QCOMPARE(desk.read(), QByteArray("HELP\r\n"));

            // The file dialogs start in the folders used last.
            debug.Btn_RX_Save->click();
            f.form->sendFile->BtnLoad->click();
            QCOMPARE(f.ui.dialogs.size(), 2);
            QCOMPARE(f.ui.dialogs[0].startName, files.filePath(QStringLiteral("logs")) + QLatin1Char('/'));
            QCOMPARE(f.ui.dialogs[1].startName, files.filePath(QStringLiteral("in")) + QLatin1Char('/'));

            // Unchecked at exit: the file goes.
            com.CB_Remember->click();
            f.form->close();
            QVERIFY(!QFileInfo::exists(settingsFile()));
        }
        {
            FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile()); // a first start again
            QVERIFY(!f.form->comSettings->CB_Remember->isChecked());
            QCOMPARE(f.form->comSettings->CB_ComPort->currentText(), QStringLiteral("COM1"));
            QVERIFY(!f.form->debug->CB_RX_en->isChecked());
            QCOMPARE(f.form->debug->CB_RxEol->currentText(), QStringLiteral("CR"));
        }
    }

    // Each kept box checked alone comes back alone: every box keeps its own
    // state.
    void eachBoxIsKeptOnItsOwn_data()
    {
        QTest::addColumn<QString>("checked");
        for (const QString &name : kKeptBoxes)
            QTest::newRow(qPrintable(name)) << name;
    }
    void eachBoxIsKeptOnItsOwn()
    {
        QFETCH(QString, checked);
        {
            FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
            clickBox(f, f.form->comSettings->CB_Remember);
            QCheckBox *box = f.find<QCheckBox>(checked);
            QVERIFY(box);
            clickBox(f, box);
            QVERIFY(box->isChecked());
            f.form->close();
        }
        FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
        QVERIFY(f.form->comSettings->CB_Remember->isChecked());
        for (const QString &name : kKeptBoxes)
            QVERIFY2(f.find<QCheckBox>(name)->isChecked() == (name == checked), qPrintable(name));
    }

    // What was added to the kept settings later: the receive log's copy of
    // what is sent, asking before replacing, the macro buttons (their line on
    // the wire after the restart) and the ticked ADC channels.
    void laterAdditionsKeptAcrossTwoStarts()
    {
        PtyPair desk;
        {
            FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
            DebugTab &debug = *f.form->debug;
            f.form->comSettings->CB_Remember->click();
            f.form->comSettings->CB_AskOverwrite->click();
            debug.CB_TX_in_RX->click();
            debug.CB_RX_TS_Inline->click();
            showTab(f, &debug);
            f.ui.formAnswers << QStringList{QStringLiteral("Lesen A00"), QStringLiteral("GPIO_RD_A00")}
                             << QStringList{QStringLiteral("Hilfe"), QStringLiteral("HELP")};
            FormFixture::clickAsUser(f.find<QPushButton>(QStringLiteral("Btn_Macro1")), Qt::RightButton);
            FormFixture::clickAsUser(f.find<QPushButton>(QStringLiteral("Btn_Macro8")), Qt::RightButton);
            QCOMPARE(f.ui.forms.size(), 2);
            f.form->terminal->Terminal_EN->click();
            f.find<QCheckBox>(QStringLiteral("ADC_2"))->click();
            f.find<QCheckBox>(QStringLiteral("ADC_15"))->click();
            f.form->close();
        }
        FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
        DebugTab &debug = *f.form->debug;
        QVERIFY(f.form->comSettings->CB_AskOverwrite->isChecked());
        QVERIFY(debug.CB_TX_in_RX->isChecked());
        QVERIFY(debug.CB_RX_TS_Inline->isChecked());
        QStringList ticked;
        for (QCheckBox *box : f.form->findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^ADC_\\d+$"))))
            if (box->isChecked())
                ticked << box->objectName();
        ticked.sort();
        QCOMPARE(ticked, (QStringList{QStringLiteral("ADC_15"), QStringLiteral("ADC_2")}));
        QPushButton *first = f.find<QPushButton>(QStringLiteral("Btn_Macro1"));
        QCOMPARE(first->text(), QStringLiteral("Lesen A00"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("Btn_Macro8"))->text(), QStringLiteral("Hilfe"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("Btn_Macro2"))->text(), QStringLiteral("M2"));
        QVERIFY(f.openPortAt(desk.slavePath()));
        desk.drain();
        showTab(f, &debug);
        FormFixture::clickAsUser(first);
        QCOMPARE(desk.read(), QByteArray("GPIO_RD_A00\r"));
    }

    // A file kept before those were added is used, with their start values.
    void aFileWithoutTheLaterAdditionsIsUsed()
    {
        KeptSettings k;
        k.rxLog = true;
        QString reason;
        QVERIFY(SettingsStore::write(settingsFile(), k, &reason));
        {
            QSettings s(settingsFile(), QSettings::IniFormat);
            for (const QString &group : {QStringLiteral("Macros"), QStringLiteral("Adc"), QStringLiteral("Files")})
                s.remove(group);
            s.remove(QStringLiteral("Enable/TxInRx"));
        }
        QCOMPARE(SettingsStore::read(settingsFile()), std::optional<KeptSettings>(k));
        FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
        QVERIFY(f.form->debug->CB_RX_en->isChecked());
        QVERIFY(!f.form->comSettings->CB_AskOverwrite->isChecked());
    }

    // What is in the settings folder before the start; each is ignored, the
    // program starts with its defaults, shows no box, and leaves the file.
    void damagedOrForeignFileIgnored_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13\x37[[=\n\x01", 10);
        QTest::newRow("another program's") << QByteArray("[General]\nfoo=bar\nRemember=true\n");
        const QByteArray ours = "[Format]\nProgram=Kestrel Terminal\nVersion=1\n[General]\nRemember=true\n";
        QTest::newRow("ours, cut short") << ours;
        QTest::newRow("another version") << QByteArray(ours).replace("Version=1", "Version=7");
        // A whole file of ours that something has grown beyond any size of ours.
        QTemporaryDir scratch;
        const QString whole = scratch.filePath(QStringLiteral("whole.conf"));
        QString reason;
        QVERIFY(SettingsStore::write(whole, KeptSettings(), &reason));
        QFile wholeFile(whole);
        QVERIFY(wholeFile.open(QIODevice::ReadOnly));
        const QByteArray padding = "[Padding]\nFill=" + QByteArray(SettingsStore::kMaxFileBytes, 'x') + "\n";
        QTest::newRow("ours, grown over the size limit") << wholeFile.readAll() + padding;
    }
    void damagedOrForeignFileIgnored()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).absolutePath()));
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        {
            FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
            QVERIFY(!f.form->comSettings->CB_Remember->isChecked());
            QCOMPARE(f.form->comSettings->CB_ComPort->currentText(), QStringLiteral("COM1"));
            QCOMPARE(f.errors(), QStringList());
            f.form->close();
        }
        QFile kept(settingsFile());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content); // not ours to remove
    }

    // A whole file of ours, with one value changed by hand.
    void valueOutOfRangeIgnoresTheFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("baud position") << "Port/BaudPosition" << "9";
        QTest::newRow("line end") << "LineEnds/Receive" << "3";
        QTest::newRow("a flag") << "Enable/ReceiveLog" << "yes";
        QTest::newRow("remember off") << "Remember" << "false";
        QTest::newRow("a later flag") << "Files/AskBeforeReplacing" << "1";
        QTest::newRow("ADC channels") << "Adc/Channels" << "65536";
    }
    void valueOutOfRangeIgnoresTheFile()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        KeptSettings k;
        k.rxLog = true;
        QString reason;
        QVERIFY(SettingsStore::write(settingsFile(), k, &reason));
        QCOMPARE(SettingsStore::read(settingsFile()), std::optional<KeptSettings>(k));
        {
            QSettings s(settingsFile(), QSettings::IniFormat);
            s.setValue(key, value);
        }
        QCOMPARE(SettingsStore::read(settingsFile()), std::optional<KeptSettings>());
        FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
        QVERIFY(!f.form->debug->CB_RX_en->isChecked());
    }

    // A file grown far beyond any of ours stands where the settings go: it is
    // neither used at the start nor read when the settings replace it at exit.
    void anOversizedFileIsReplacedWhole()
    {
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).absolutePath()));
        QFile huge(settingsFile());
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(300 * 1000 * 1000)); // sparse
        huge.close();
        {
            FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
            QVERIFY(!f.form->comSettings->CB_Remember->isChecked());
            f.form->comSettings->CB_Remember->click();
            f.form->debug->CB_RX_en->click();
            f.form->close();
            QCOMPARE(f.errors(), QStringList());
        }
        QVERIFY(QFileInfo(settingsFile()).size() < SettingsStore::kMaxFileBytes);
        FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
        QVERIFY(f.form->comSettings->CB_Remember->isChecked());
        QVERIFY(f.form->debug->CB_RX_en->isChecked());
    }

    // The settings cannot be written (a file stands where their folder
    // belongs): the error box says so at exit, and the program ends.
    void unwritableFolderIsReported()
    {
        QFile blocker(config_->filePath(QStringLiteral("kestrel-terminal")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FormFixture f(FormFixture::Time::Held, AppContext::Demo::NotOffered, settingsFile());
        f.form->comSettings->CB_Remember->click();
        f.form->close();
        const QStringList errors = f.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QString::fromUtf8("Einstellungen nicht gespeichert: ")), qPrintable(errors[0]));
        QVERIFY(!f.form->isVisible());
    }
};

// A screen with room for the window sizes kept here (a kept size is cut to
// the screen the window opens on).
int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    QFile json(dir.filePath(QStringLiteral("screens.json")));
    if (!json.open(QIODevice::WriteOnly) ||
        json.write(R"({"screens": [{"name": "Desk", "x": 0, "y": 0, "width": 1280, "height": 1024}]})") < 0)
        return 1;
    json.close();
    qputenv("QT_QPA_PLATFORM", QFile::encodeName(QStringLiteral("offscreen:configfile=") + json.fileName()));
    QApplication app(argc, argv);
    KeptSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_kept_settings.moc"
