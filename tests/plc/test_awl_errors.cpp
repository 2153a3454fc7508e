// SPDX-License-Identifier: MIT
// AWL errors at the line of the program box: the board counts a program's
// lines from the line that starts it, the box from its first; the message
// under the box and the mark in it name the box's line, and the box shows
// the numbers of its lines.

#include <QtTest>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBlock>

#include "FormFixture.h"
#include "link/ComSettingsTab.h"
#include "link/PortList.h"
#include "plc/AwlErrorLine.h"
#include "plc/NumberedTextEdit.h"
#include "plc/PlcConsoleTab.h"
#include "widgets/TLedCheck.h"

class AwlErrorsTest : public QObject {
    Q_OBJECT
private slots:
    void boxLine_data()
    {
        QTest::addColumn<QByteArrayList>("box");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("line"); // 0: none
        const QByteArrayList plain{"VAR_INPUT", "a AT PA00", "END_VAR", "AWL_START", "XYZ", "END_AWL"};
        QTest::newRow("starts in the first line") << plain << QByteArray("AWL ERROR line 5: unknown instruction: 'XYZ'") << 5;
        QTest::newRow("lines before the start")
            << (QByteArrayList{"// blinker", "", "  var_input  "} + plain.mid(1))
            << QByteArray("AWL ERROR line 5: unknown instruction: 'XYZ'") << 7;
        QTest::newRow("a program without inputs") << QByteArrayList{"// x", "AWL_START", "XYZ", "END_AWL"}
                                                  << QByteArray("AWL ERROR line 2: unknown instruction: 'XYZ'") << 3;
        QTest::newRow("no line named") << plain << QByteArray("AWL ERROR: END_AWL missing") << 0;
        QTest::newRow("past the box") << plain << QByteArray("AWL ERROR line 9: unexpected: 'Q'") << 0;
        QTest::newRow("no start in the box") << QByteArrayList{"U E 0.0"} << QByteArray("AWL ERROR line 1: x: 'y'") << 0;
        QTest::newRow("another answer") << plain << QByteArray("AWL OK: 3 instructions") << 0;
    }
    void boxLine()
    {
        QFETCH(QByteArrayList, box);
        QFETCH(QByteArray, answer);
        QFETCH(int, line);
        QCOMPARE(AwlErrorLine::boxLine(box, answer).value_or(0), line);
    }

    // Uploaded to the demo board with two lines before its start and an
    // error further down: the box marks that line, the text under it names it.
    void anErrorPointsAtTheBoxLine()
    {
        FormFixture f(AppContext::Demo::Offered);
        QComboBox *ports = f.form->comSettings->CB_ComPort;
        ports->setCurrentIndex(ports->findText(QString::fromUtf8("Demo-Board (simuliert)")));
        f.form->comSettings->Btn_ComOpen->click();
        QVERIFY(f.form->LED_Comport->Checked());
        PlcConsoleTab &plc = *f.form->plc;
        plc.SPS_enable->click();
        f.form->PC_Main->setCurrentWidget(&plc);
        plc.SPS_AWL->setPlainText(QStringLiteral("// a blinker\n\nVAR_INPUT\nS1 AT PA0\nEND_VAR\nVAR_OUTPUT\n"
                                                 "L1 AT PD12\nEND_VAR\nAWL_START\nU S1\nBLINK L1\n= L1\nEND_AWL"));
        QVERIFY(!plc.AWL_Error->isVisible());
        FormFixture::clickAsUser(plc.Btn_AWL_Send);
        QTRY_VERIFY(plc.AWL_Error->isVisible());
        QCOMPARE(plc.SPS_AWL->markedLine(), 11);
        QCOMPARE(plc.SPS_AWL->textCursor().blockNumber(), 10);
        QVERIFY2(plc.AWL_Error->text().startsWith(QStringLiteral("AWL-Fehler in Zeile 11: ")), qPrintable(plc.AWL_Error->text()));
        QVERIFY(plc.AWL_Error->text().contains(QStringLiteral("BLINK")));
        QCOMPARE(plc.SPS_AWL->extraSelections().size(), 1);
        // The numbers stand left of the text.
        QVERIFY(plc.SPS_AWL->numberMarginWidth() > 0);
        QVERIFY(plc.SPS_AWL->viewport()->x() >= plc.SPS_AWL->numberMarginWidth());

        // Put right and sent again: the mark goes.
        QTextCursor line(plc.SPS_AWL->document()->findBlockByNumber(10));
        line.select(QTextCursor::BlockUnderCursor);
        line.insertText(QStringLiteral("\nU S1"));
        FormFixture::clickAsUser(plc.Btn_AWL_Send);
        QTRY_VERIFY(!plc.AWL_Error->isVisible());
        QCOMPARE(plc.SPS_AWL->markedLine(), 0);
        QVERIFY(plc.SPS_AWL->extraSelections().isEmpty());
    }
};

QTEST_MAIN(AwlErrorsTest)
#include "test_awl_errors.moc"
