// SPDX-License-Identifier: MIT
// The program against the simulated board over a pseudo-terminal: one path
// through each tab, from the user's click to what the board's answer shows.
// The program's timers run on the system clock here, like the board's: every
// check waits for what it expects, up to a generous limit.
#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include "BoardProcess.h"
#include "FormFixture.h"
#include "filexfer/HexListView.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/DebugTab.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"
#include "terminal/AdcPage.h"
#include "terminal/GpioPage.h"
#include "terminal/TerminalTab.h"

namespace {
QStringList oneToTen()
{
    QStringList out;
    for (int i = 1; i <= 10; ++i)
        out << QString::number(i);
    return out;
}
} // namespace

class TabsWithBoard : public QObject {
    Q_OBJECT
private slots:
    // Against the emulated chip (KESTREL_BOARD_PROGRAM): skipped, with the
    // reason, where QEMU or the firmware image is missing.
    void initTestCase()
    {
        const QString why = BoardProcess::unavailable();
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
    }

    // Terminal, page GPIO: a pull-up pin reads 1, a pull-down pin 0, shown in "Pegel".
    void gpioReadShowsLevel()
    {
        FormFixture f(FormFixture::Time::System);
        BoardProcess board;
        QVERIFY(board.openFrom(f));
        f.form->terminal->Terminal_EN->setChecked(true);
        GpioPage &gpio = *f.form->terminal->TabSheet5;
        FormFixture::userPick(gpio.GPIO_Port, 2); // "Port-C"
        FormFixture::userPick(gpio.GPIO_Bit, 3);  // "BIT-3"
        gpio.Mode_2->click();                     // "Digital-IN (Pull-Up)"
        gpio.GPIO_Read->click();
        QTRY_COMPARE(gpio.GPIO_Val->text(), QStringLiteral("1"));
        gpio.Mode_3->click(); // "Digital-IN (Pull-Down)"
        gpio.GPIO_Read->click();
        QTRY_COMPARE(gpio.GPIO_Val->text(), QStringLiteral("0"));
        QCOMPARE(f.errors(), QStringList());
    }

    // Terminal, page ADC: the cyclic scan moves the bars of the checked channels.
    void adcScanMovesBars()
    {
        FormFixture f(FormFixture::Time::System);
        BoardProcess board;
        QVERIFY(board.openFrom(f));
        f.form->terminal->Terminal_EN->setChecked(true);
        AdcPage &adc = *f.form->terminal->TabSheet6;
        adc.ADC[0]->setChecked(true);  // A00, a sine
        adc.ADC[13]->setChecked(true); // C03, a ramp
        adc.ADC_Cyc->setChecked(true);
        // The scan's own timer asks the board; whatever the machine's load,
        // the board's signals move on between its answers.
        QSet<int> sine, ramp;
        QElapsedTimer waited;
        waited.start();
        while ((sine.size() < 3 || ramp.size() < 3) && waited.elapsed() < 30000) {
            FormFixture::pump(10);
            sine << adc.ProgressBar[0]->value();
            ramp << adc.ProgressBar[13]->value();
        }
        adc.ADC_Cyc->setChecked(false);
        QVERIFY2(sine.size() >= 3, qPrintable(QString::number(sine.size())));
        QVERIFY2(ramp.size() >= 3, qPrintable(QString::number(ramp.size())));
        QCOMPARE(adc.Value[13]->text(), QString::number(adc.ProgressBar[13]->value()));
        QCOMPARE(adc.ProgressBar[5]->value(), adc.ProgressBar[5]->minimum()); // not checked, never asked
        QCOMPARE(f.errors(), QStringList());
    }

    // "SPS / uBasic", target "STM32-SPS": the default AWL program goes up, the
    // board starts it and "Activ" lights; "Stop" puts it out again.
    void awlUploadLightsActiv()
    {
        FormFixture f(FormFixture::Time::System);
        BoardProcess board;
        QVERIFY(board.openFrom(f));
        PlcConsoleTab &plc = *f.form->plc;
        plc.SPS_enable->setChecked(true);
        plc.Btn_AWL_Send->click();
        QTRY_VERIFY(plc.LED_SPS->Checked());
        QCOMPARE(plc.SPS_RX->lines(), (QStringList{QStringLiteral("AWL OK: 2 instructions"), QStringLiteral("SPS_AKTIV")}));
        plc.Btn_SPS_Stop->click();
        QTRY_VERIFY(!plc.LED_SPS->Checked());
        QCOMPARE(plc.SPS_RX->lines().last(), QStringLiteral("SPS_OFFLINE"));
    }

    // "SPS / uBasic", target "XMC-Vesto": the default program loads itself and
    // runs, printing 1 to 10 between the mode lines.
    void basicRunPrintsOneToTen()
    {
        FormFixture f(FormFixture::Time::System);
        BoardProcess board;
        QVERIFY(board.openFrom(f));
        PlcConsoleTab &plc = *f.form->plc;
        plc.RB_uBasic->click();
        plc.SPS_enable->setChecked(true);
        plc.Btn_AWL_Send->click();
        const QStringList expected = QStringList{QStringLiteral("[Load-Mode]"), QStringLiteral("OK: 7 lines loaded"),
                                                 QStringLiteral("[Run-Mode]")} +
                                     oneToTen() + QStringList{QStringLiteral("[Standby-Mode]")};
        QTRY_COMPARE(plc.SPS_RX->lines(), expected);
        QVERIFY(!plc.LED_SPS->Checked());
        // "LIST" shows the program the board keeps.
        plc.Btn_B_List->click();
        QTRY_COMPARE(plc.SPS_RX->count(), expected.size() + 7);
        QCOMPARE(plc.SPS_RX->lines().mid(expected.size(), 2),
                 (QStringList{QStringLiteral("10 REM Basic-Demo-01"), QStringLiteral("20 REM [QX 2014]")}));
    }

    // "SPS / uBasic", target "STM32F429-BASIC": the board acknowledges each
    // program line as it goes up, "show CMD" brings the interpreter buttons,
    // "RUN" runs the program and "TERMINAL 1" is answered too.
    void basicRunButton()
    {
        FormFixture f(FormFixture::Time::System);
        BoardProcess board;
        QVERIFY(board.openFrom(f));
        PlcConsoleTab &plc = *f.form->plc;
        plc.RB_uBasic2->click();
        plc.SPS_enable->setChecked(true);
        plc.Btn_AWL_Send->click();
        const QStringList stored(9, QStringLiteral("OK")); // the program's nine lines
        QTRY_COMPARE(plc.SPS_RX->lines(), stored);
        plc.Btn_SPS_Stop->click(); // "show CMD"
        plc.Btn_B_Run->click();
        const QStringList ran =
            stored + QStringList{QStringLiteral("[Run-Mode]")} + oneToTen() + QStringList{QStringLiteral("[Standby-Mode]")};
        QTRY_COMPARE(plc.SPS_RX->lines(), ran);
        QVERIFY(!plc.LED_SPS->Checked());
        plc.Btn_BasicCmd_Send->click(); // "TERMINAL 1"
        QTRY_COMPARE(plc.SPS_RX->lines(), ran + QStringList{QStringLiteral("OK")});
    }

    // "Receive-File": the board's answer to a command arrives as one block,
    // ended by its line feed.
    void receivedBlockIsCaptured()
    {
        FormFixture f(FormFixture::Time::System);
        BoardProcess board;
        QVERIFY(board.openFrom(f));
        ReceiveFileTab &rx = *f.form->receiveFile;
        rx.EndbyteR->setText(QStringLiteral("10"));
        rx.CB_RF_en->setChecked(true);
        f.form->debug->Edit_TX->setText(QStringLiteral("GPIO_IN_PU_C03"));
        f.form->debug->Btn_Send->click();
        QTRY_COMPARE(rx.RFile->lines(), QStringList{QStringLiteral("0x4F,0x4B,0x0D,0x0A,")});
        QVERIFY(rx.RFile->listShown());
        f.form->debug->Edit_TX->setText(QStringLiteral("GPIO_RD_C03"));
        f.form->debug->Btn_Send->click();
        QTRY_COMPARE(rx.RFile->count(), 3);
        QCOMPARE(rx.RFile->lines().mid(1), (QStringList{QStringLiteral("0x47,0x50,0x49,0x4F,0x5F,0x52,0x44,0x5F,"),
                                                        QStringLiteral("0x43,0x30,0x33,0x3D,0x31,0x0D,0x0A,")}));
        QCOMPARE(rx.rfCapture().bytes(), QByteArray("OK\r\nGPIO_RD_C03=1\r\n"));
    }

    // "Send-File" to a board in loopback mode: every byte of the file comes
    // back and is captured.
    void sentFileComesBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("block.bin"));
        QByteArray content;
        for (int b = 0; b < 256; ++b)
            content += char(b);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        FormFixture f(FormFixture::Time::System);
        BoardProcess board;
        QVERIFY(board.openFrom(f));
        f.form->debug->Edit_TX->setText(QStringLiteral("ECHO_ON"));
        f.form->debug->Btn_Send->click();
        f.form->debug->CB_RX_en->setChecked(true);
        QTRY_COMPARE(f.form->debug->Memo_RX->lines(), QStringList{QStringLiteral("OK")});
        ReceiveFileTab &rx = *f.form->receiveFile;
        rx.RB_End_T->click(); // blocks end at a pause
        rx.CB_RF_en->setChecked(true);
        f.ui.fileAnswers << path;
        f.form->sendFile->BtnLoad->click();
        f.waitForLoad();
        f.form->sendFile->BtnSend->click();
        // The file, then the default end byte 13.
        QTRY_COMPARE(rx.rfCapture().bytes().size(), content.size() + 1);
        QCOMPARE(rx.rfCapture().bytes(), content + '\r');
        QCOMPARE(f.errors(), QStringList());
    }
};

QTEST_MAIN(TabsWithBoard)
#include "test_tabs_with_board.moc"
