// SPDX-License-Identifier: MIT
// "TX im Empfangs-Puffer" on "Debug": checked, every command line sent goes
// into the receive log as "> " + its text, under its own time stamp when
// "RX-Timestamp" is checked, in time order with the board's answers; it is
// saved and written to the log file like every other line. Unchecked (as at
// start) the receive log holds only what was received.

#include <QtTest>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "link/DebugTab.h"
#include "widgets/TLogView.h"

namespace {
// Types a command into the field and presses Return.
void sendTyped(FormFixture &f, const QString &text)
{
    FormFixture::typeInto(f.form->debug->Edit_TX, text);
    QTest::keyClick(f.form->debug->Edit_TX, Qt::Key_Return);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}
} // namespace

class TxInRxTest : public QObject {
    Q_OBJECT
private slots:
    void uncheckedAtStart()
    {
        FormFixture f;
        QCheckBox *box = f.find<QCheckBox>(QStringLiteral("CB_TX_in_RX"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("TX im Empfangs-Puffer"));
        QVERIFY(!box->isChecked());
        QVERIFY(f.form->debug->isAncestorOf(box));

        // Unchecked, the receive log gets only the answer.
        f.form->debug->CB_RX_en->click();
        QVERIFY(f.openPort());
        sendTyped(f, QStringLiteral("HELP"));
        f.boardSends("OK\r");
        QCOMPARE(f.form->debug->Memo_RX->lines(), QStringList{"OK"});
    }

    // Commands and answers interleaved, each under the time it was sent or
    // received, as the stepped clock gives them; a panel's command too.
    void sentLinesInTimeOrder()
    {
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        debug.CB_RX_en->click();
        debug.CB_RX_TS->click();
        debug.CB_TX_in_RX->click();
        QVERIFY(f.openPort());
        sendTyped(f, QStringLiteral("ADC_RD_A00"));
        f.clock.advance(250);
        f.boardSends("ERROR: ADC channel A00 not enabled (ADC_IN_A00)\r");
        f.clock.advance(1000);
        f.find<QCheckBox>(QStringLiteral("Terminal_EN"))->click();
        f.find<QCheckBox>(QStringLiteral("ADC_0"))->click();
        f.clock.advance(5);
        f.boardSends("OK\r");
        QCOMPARE(debug.Memo_RX->lines(),
                 (QStringList{"12:00:00.000", "> ADC_RD_A00", "12:00:00.250",
                              "ERROR: ADC channel A00 not enabled (ADC_IN_A00)", "12:00:01.250", "> ADC_IN_A00",
                              "12:00:01.255", "OK"}));
        QCOMPARE(f.board.read(), QByteArray("ADC_RD_A00\rADC_IN_A00\r")); // the line carries only the commands
    }

    // The copy needs the receive log enabled, as every received line does.
    void notWhileTheLogIsDisabled()
    {
        FormFixture f;
        f.form->debug->CB_TX_in_RX->click();
        QVERIFY(f.openPort());
        sendTyped(f, QStringLiteral("HELP"));
        QCOMPARE(f.form->debug->Memo_RX->count(), 0);
    }

    // A line whose write fails (the board is gone) was not sent: no copy,
    // only the failure's box (and the log's note that the device went away).
    void notForALineWhoseWriteFailed()
    {
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        debug.CB_RX_en->click();
        debug.CB_TX_in_RX->click();
        QVERIFY(f.openPort());
        FormFixture::typeInto(debug.Edit_TX, QStringLiteral("HELP"));
        f.board.closeMaster();
        QTest::mouseClick(debug.Btn_Send, Qt::LeftButton);
        QCOMPARE(f.errors().size(), 1);
        for (const QString &line : debug.Memo_RX->lines())
            QVERIFY2(line.startsWith(QStringLiteral("# ")) && line.endsWith(DebugTab::wentAwayText() + QStringLiteral(": ") +
                                                                              f.board.slavePath()),
                     qPrintable(line));
    }

    // Saved with the rest, and in the log file.
    void savedAndInTheLogFile()
    {
        QTemporaryDir dir;
        const QString logPath = dir.filePath(QStringLiteral("log.txt"));
        const QString savePath = dir.filePath(QStringLiteral("saved.txt"));
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        debug.CB_RX_en->click();
        debug.CB_TX_in_RX->click();
        f.ui.fileAnswers << logPath;
        debug.CB_RX_Log->click();
        QVERIFY(f.openPort());
        sendTyped(f, QStringLiteral("HELP"));
        f.boardSends("OK\r");
        f.ui.fileAnswers << savePath;
        debug.Btn_RX_Save->click();
        f.waitForSaves();
        QCOMPARE(fileBytes(savePath), QByteArray("> HELP\r\nOK\r\n"));
        debug.CB_RX_Log->click(); // closing writes what is pending
        QCOMPARE(fileBytes(logPath), QByteArray("> HELP\r\nOK\r\n"));
    }
};

QTEST_MAIN(TxInRxTest)
#include "test_tx_in_rx.moc"
