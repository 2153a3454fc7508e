// SPDX-License-Identifier: MIT
// Line ends on "Debug": which received bytes end a line ("CR" at start,
// "LF", "CR oder LF") and what a sent command line ends with ("CR" at start,
// "LF", "CR LF"). The assembler from a table, then the window on a pty with
// the lists picked from their popups: the receive log and the terminal
// decoder get the same lines, and every sender of command lines ends them
// alike.

#include <QtTest>

#include <QCheckBox>
#include <QLabel>
#include <QMap>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "FormFixture.h"
#include "link/DebugTab.h"
#include "../wire/FedLines.h"
#include "wire/LineAssembler.h"
#include "widgets/TLogView.h"

Q_DECLARE_METATYPE(RxLineEnd)

class LineEndsTest : public QObject {
    Q_OBJECT
private slots:
    void assembly_data()
    {
        QTest::addColumn<RxLineEnd>("end");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QByteArray>("pending");
        const QByteArray lfBoard = "temp=21.5\nhum=40\n";
        QTest::newRow("CR: LF alone ends nothing") << RxLineEnd::Cr << lfBoard << QList<QByteArray>{}
                                                   << QByteArray("temp=21.5hum=40");
        QTest::newRow("LF") << RxLineEnd::Lf << lfBoard << QList<QByteArray>{"temp=21.5", "hum=40"} << QByteArray();
        QTest::newRow("LF: CR is dropped") << RxLineEnd::Lf << QByteArray("a\r\nb\rc\n")
                                           << QList<QByteArray>{"a", "bc"} << QByteArray();
        QTest::newRow("CR or LF: CR LF ends one line")
            << RxLineEnd::CrOrLf << QByteArray("a\r\nb\nc\rd") << QList<QByteArray>{"a", "b", "c"} << QByteArray("d");
        QTest::newRow("CR or LF: LF CR and blank lines give no empty line")
            << RxLineEnd::CrOrLf << QByteArray("a\n\rb\n\n\r\nc\r") << QList<QByteArray>{"a", "b", "c"}
            << QByteArray();
        QTest::newRow("CR or LF: other control bytes still dropped")
            << RxLineEnd::CrOrLf << QByteArray("A\tB\x0B\x0C" "C\n") << QList<QByteArray>{"ABC"} << QByteArray();
    }
    void assembly()
    {
        QFETCH(RxLineEnd, end);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QByteArray, pending);
        LineAssembler assembler;
        assembler.setLineEnd(end);
        QCOMPARE(linesFedByteByByte(assembler, bytes), lines);
        QCOMPARE(assembler.pending(), pending);
    }

    void startsAtCr()
    {
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        QCOMPARE(debug.CB_RxEol->currentText(), QStringLiteral("CR"));
        QCOMPARE(debug.CB_TxEol->currentText(), QStringLiteral("CR"));
        QCOMPARE(debug.CB_RxEol->count(), 3);
        QCOMPARE(debug.CB_RxEol->itemText(2), QStringLiteral("CR oder LF"));
        QCOMPARE(debug.CB_TxEol->itemText(2), QStringLiteral("CR LF"));
    }

    // Each list's label says which way it works; "Endekennung" on
    // "COM-Settings" shows the bytes that end a received line.
    void labelsAndEndMark_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("endMark");
        QTest::newRow("LF") << "LF" << "0A";
        QTest::newRow("CR oder LF") << "CR oder LF" << "0D/0A";
        QTest::newRow("back to CR") << "CR" << "0D";
    }
    void labelsAndEndMark()
    {
        QFETCH(QString, choice);
        QFETCH(QString, endMark);
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        QMap<QWidget *, QString> labels;
        for (QLabel *label : debug.findChildren<QLabel *>())
            if (label->buddy())
                labels[label->buddy()] = label->text();
        QCOMPARE(labels.value(debug.CB_RxEol), QStringLiteral("Zeilenende Empfang"));
        QCOMPARE(labels.value(debug.CB_TxEol), QStringLiteral("Zeilenende Senden"));
        QLineEdit *mark = f.find<QLineEdit>(QStringLiteral("ED_LZ"));
        QCOMPARE(mark->text(), QStringLiteral("0D"));
        f.form->PC_Main->setCurrentWidget(&debug);
        if (choice == QLatin1String("CR"))
            FormFixture::userPick(debug.CB_RxEol, debug.CB_RxEol->findText(QStringLiteral("LF")));
        FormFixture::userPick(debug.CB_RxEol, debug.CB_RxEol->findText(choice));
        QCOMPARE(mark->text(), endMark);
        FormFixture::userPick(debug.CB_TxEol, debug.CB_TxEol->findText(QStringLiteral("CR LF")));
        QCOMPARE(mark->text(), endMark); // the sent lines' end is not received
    }

    // A board that ends its lines with LF, read with each choice: the receive
    // log and the terminal decoder (an ADC answer) get the same lines.
    void receivedOnAPty_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("logged");
        const QByteArray lfBoard = "temp=21.5\nADC_RD_A00=0123\n";
        QTest::newRow("LF") << "LF" << lfBoard << QStringList{"temp=21.5", "ADC_RD_A00=0123"};
        QTest::newRow("CR oder LF") << "CR oder LF" << QByteArray("temp=21.5\r\nADC_RD_A00=0123\n")
                                    << QStringList{"temp=21.5", "ADC_RD_A00=0123"};
        QTest::newRow("CR") << "CR" << lfBoard << QStringList{};
    }
    void receivedOnAPty()
    {
        QFETCH(QString, choice);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, logged);
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        f.form->PC_Main->setCurrentWidget(&debug);
        FormFixture::userPick(debug.CB_RxEol, debug.CB_RxEol->findText(choice));
        debug.CB_RX_en->click();
        f.find<QCheckBox>(QStringLiteral("Terminal_EN"))->click();
        QVERIFY(f.openPort());
        f.boardSends(bytes);
        QCOMPARE(debug.Memo_RX->lines(), logged);
        QLineEdit *value = f.find<QLineEdit>(QStringLiteral("Value1"));
        QTRY_COMPARE(value->text(), QLatin1String(logged.isEmpty() ? "0" : "123"));
    }

    // "Send", and a command of the Terminal tab, end with the chosen bytes.
    void sentOnAPty_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("CR") << "CR" << QByteArray("\r");
        QTest::newRow("LF") << "LF" << QByteArray("\n");
        QTest::newRow("CR LF") << "CR LF" << QByteArray("\r\n");
    }
    void sentOnAPty()
    {
        QFETCH(QString, choice);
        QFETCH(QByteArray, end);
        FormFixture f;
        DebugTab &debug = *f.form->debug;
        QVERIFY(f.openPort());
        f.form->PC_Main->setCurrentWidget(&debug);
        FormFixture::userPick(debug.CB_TxEol, debug.CB_TxEol->findText(choice));
        debug.CB_TX_en->click();
        debug.Btn_Send->click();
        QCOMPARE(f.board.read(), "HELP" + end);
        QCOMPARE(debug.Memo_TX->lines(), QStringList{"HELP"});
        f.find<QCheckBox>(QStringLiteral("Terminal_EN"))->click();
        f.find<QCheckBox>(QStringLiteral("ADC_0"))->click();
        QCOMPARE(f.board.read(), "ADC_IN_A00" + end);
    }
};

QTEST_MAIN(LineEndsTest)
#include "test_line_ends.moc"
