// SPDX-License-Identifier: MIT
// The console's RX log and the status lamp, fed by the board through the
// receive dispatcher.
#include <QtTest>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "FormFixture.h"
#include "link/ComSettingsTab.h"
#include "link/DebugTab.h"
#include "widgets/TLedCheck.h"
#include "widgets/TLogView.h"
#include "plc/PlcConsoleTab.h"

namespace {
// Checks what the PLC console tab does with lines from the board: they go into the log SPS_RX, and
// some of them switch the lamp LED_SPS. The tests open a port on the board end of the fixture and
// write raw bytes with boardSends(). Lines reach the console only while SPS_enable is ticked, so
// the order of ticking and sending decides what a test sees. Log and lamp are separate state:
// clearing the log or closing the port leaves the lamp as the last status line set it.
struct Console : FormFixture {
    PlcConsoleTab &plc = *form->plc;
};
} // namespace

class ConsoleStatus : public QObject {
    Q_OBJECT
private slots:
    // The rows pin the match as case-sensitive and tied to the start of the line, with anything
    // allowed after the text: "SPS_AKTIV 1" switches on, " SPS_AKTIV" does not. Rows for lines
    // that must not match start from the state a wrong match would change, so "x SPS_OFFLINE"
    // starts with the lamp on.
    void statusLinesSetTheLamp_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("after");
        QTest::newRow("SPS_AKTIV") << false << QByteArray("SPS_AKTIV") << true;
        QTest::newRow("SPS_AKTIV 1") << false << QByteArray("SPS_AKTIV 1") << true;
        QTest::newRow("leading space") << false << QByteArray(" SPS_AKTIV") << false;
        QTest::newRow("lower case") << false << QByteArray("sps_aktiv") << false;
        QTest::newRow("later in the line") << false << QByteArray("STATUS SPS_AKTIV") << false;
        QTest::newRow("shorter than the text") << false << QByteArray("SPS_AKTI") << false;
        QTest::newRow("SPS_OFFLINE") << true << QByteArray("SPS_OFFLINE") << false;
        QTest::newRow("SPS_OFFLINE later in the line") << true << QByteArray("x SPS_OFFLINE") << true;
        QTest::newRow("[Run-Mode]") << false << QByteArray("[Run-Mode]") << true;
        QTest::newRow("[Standby-Mode] and more") << true << QByteArray("[Standby-Mode] ready") << false;
        QTest::newRow("[standby-mode]") << true << QByteArray("[standby-mode]") << true;
        QTest::newRow("on stays on") << true << QByteArray("SPS_AKTIV") << true;
        QTest::newRow("other line") << true << QByteArray("OK") << true;
    }
    void statusLinesSetTheLamp()
    {
        QFETCH(bool, before);
        QFETCH(QByteArray, line);
        QFETCH(bool, after);
        Console c;
        QVERIFY(c.openPort());
        c.plc.SPS_enable->setChecked(true);
        // Set after the console is switched on and just before the line arrives, so that the line
        // is the last thing that can change the lamp.
        c.plc.LED_SPS->setChecked(before);
        c.boardSends(line + "\r\n");
        QCOMPARE(c.plc.LED_SPS->Checked(), after);
        // The log takes the line unchanged whether or not it switched the lamp. The single entry
        // also shows that CR LF ends one line and adds no empty one.
        QCOMPARE(c.plc.SPS_RX->lines(), QStringList{QString::fromLatin1(line)});
    }

    void logKeepsLinesInOrderWithoutTimeStamps()
    {
        Console c;
        QVERIFY(c.openPort());
        c.form->debug->CB_RX_TS->setChecked(true);
        c.form->debug->CB_RX_en->setChecked(true);
        c.plc.SPS_enable->setChecked(true);
        // CR alone ends a line here. The doubled CR encloses an empty line, which the log drops,
        // so four CRs give three entries.
        c.boardSends("[Run-Mode]\rPRINT\r\r1\r");
        QCOMPARE(c.plc.SPS_RX->lines(), (QStringList{"[Run-Mode]", "PRINT", "1"}));
        QVERIFY(c.plc.LED_SPS->Checked());
    }

    void linesWhileTheConsoleIsOffNeverArrive()
    {
        Console c;
        QVERIFY(c.openPort());
        c.form->debug->CB_RX_en->setChecked(true); // assembly runs for the Debug log
        c.boardSends("SPS_AKTIV\r");
        c.form->debug->CB_RX_en->setChecked(false);
        c.boardSends("SPS_AKTIV 2\r"); // nothing assembles lines at all
        c.plc.SPS_enable->setChecked(true);
        c.boardSends("B\r");
        // Only "B" is there: the two earlier lines were not kept back and delivered when the
        // console was switched on.
        QCOMPARE(c.plc.SPS_RX->lines(), QStringList{"B"});
        QVERIFY(!c.plc.LED_SPS->Checked());
        c.plc.SPS_enable->setChecked(false);
        c.boardSends("SPS_AKTIV\r");
        QCOMPARE(c.plc.SPS_RX->lines(), QStringList{"B"});
        QVERIFY(!c.plc.LED_SPS->Checked());
    }

    void answersDuringAnUploadArriveAfterIt()
    {
        Console c;
        QVERIFY(c.openPort());
        c.plc.SPS_enable->setChecked(true);
        // Written straight to the board's end, so the answer is already on its way when the click
        // starts the upload.
        c.board.write("SPS_AKTIV\r");
        c.plc.Btn_AWL_Send->click();
        QCOMPARE(c.plc.SPS_RX->count(), 0);
        // Adds no bytes of its own. The answer sent before the click shows up during this call.
        c.boardSends({});
        QCOMPARE(c.plc.SPS_RX->lines(), QStringList{"SPS_AKTIV"});
        QCOMPARE(c.board.readExactly(257).size(), 257);
    }

    void clearEmptiesTheLogAndKeepsTheLamp()
    {
        Console c;
        QVERIFY(c.openPort());
        c.plc.SPS_enable->setChecked(true);
        c.boardSends("SPS_AKTIV\r");
        c.plc.Btn_SPS_Clr->click();
        QCOMPARE(c.plc.SPS_RX->count(), 0);
        QVERIFY(c.plc.LED_SPS->Checked());
    }

    void lampKeepsItsStateWhenThePortCloses()
    {
        Console c;
        QVERIFY(c.openPort());
        c.plc.SPS_enable->setChecked(true);
        c.boardSends("[Run-Mode]\r");
        c.form->comSettings->Btn_ComCLose->click();
        QVERIFY(!c.form->LED_Comport->Checked());
        c.plc.SPS_enable->setChecked(false);
        c.plc.RB_uBasic->click();
        // Neither closing the port, nor switching the console off, nor choosing another target
        // resets the lamp.
        QVERIFY(c.plc.LED_SPS->Checked());
    }

    void decoderSendsNothing()
    {
        Console c;
        QVERIFY(c.openPort());
        c.plc.SPS_enable->setChecked(true);
        // One line that switches the lamp on and one that switches it off, so both directions are
        // shown to send no reply.
        c.boardSends("SPS_AKTIV\r[Standby-Mode]\r");
        QCOMPARE(c.board.read(50), QByteArray());
    }
};

QTEST_MAIN(ConsoleStatus)
#include "test_console_status.moc"
