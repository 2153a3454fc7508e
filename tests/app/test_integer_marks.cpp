// SPDX-License-Identifier: MIT
// Integer fields mark, while the user types, a text that is no integer or
// lies outside the range where one applies; the handlers that read them fail
// and send exactly as before.

#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "FormFixture.h"
#include "app/IntegerFieldMark.h"
#include "filexfer/ReceiveFileTab.h"
#include "filexfer/SendFileTab.h"
#include "link/ComSettingsTab.h"
#include "widgets/TLedCheck.h"

// Checks the marking of integer fields at three levels: the function that words a problem, the
// fields in the window, and the handlers that later read them. The first two are table-driven,
// each `_data` slot feeding the slot of the same name, while the last walks one window through
// send, receive and open. Expected texts are written out here rather than taken from the program,
// so a changed message fails the test. The metatype declaration lets `IntegerUse` be a table
// column and has to stand at global scope, ahead of the class that uses it.
Q_DECLARE_METATYPE(IntegerUse)

namespace {
// Keeps the text exactly as typed, blanks included, and ends without a full stop; the error boxes
// show the same sentence with one, so their checks append it.
QString notAnInteger(const QString &text) { return QString::fromUtf8("'%1' ist kein gültiger Integerwert").arg(text); }

void typeInto(QLineEdit *field, const QString &text) { FormFixture::typeInto(field, text); }
// Takes a non-empty style sheet of the field's own as the mark, so this works only while an
// unmarked field has none.
bool marked(const QLineEdit *field) { return !field->styleSheet().isEmpty(); }
} // namespace

class IntegerMarksTest : public QObject {
    Q_OBJECT
private slots:
    void problem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<IntegerUse>("use");
        QTest::addColumn<QString>("problem");
        const auto sent = IntegerUse::SentAsByte;
        const auto matched = IntegerUse::MatchedAsByte;
        const auto baud = IntegerUse::BaudRate;
        const QString sentOutside = QString::fromUtf8("%1 liegt außerhalb von 0 … 255: gesendet wird nur das untere Byte, 0x%2");
        const QString matchedOutside =
            QString::fromUtf8("%1 liegt außerhalb von 0 … 255: kein empfangenes Byte beendet einen Block");
        QTest::newRow("13") << "13" << sent << "";
        QTest::newRow("0 and 255 are bytes") << "255" << sent << "";
        QTest::newRow("hexadecimal") << "$0D" << matched << "";
        QTest::newRow("0x0d") << "0x0d" << matched << "";
        // Blanks are accepted in front of the number but not behind it, as the next row shows.
        QTest::newRow("leading blanks") << "  10" << sent << "";
        QTest::newRow("trailing blank") << "10 " << sent << notAnInteger("10 ");
        QTest::newRow("empty") << "" << sent << notAnInteger("");
        QTest::newRow("letters") << "abc" << matched << notAnInteger("abc");
        // 300 is 0x12C, so its low byte is 0x2C; 256 is 0x100 and leaves 0x00; -1 has all bits set
        // and leaves 0xFF.
        QTest::newRow("300 is sent as 0x2C") << "300" << sent << sentOutside.arg(300).arg("2C");
        QTest::newRow("256 is sent as 0x00") << "256" << sent << sentOutside.arg(256).arg("00");
        QTest::newRow("-1 is sent as 0xFF") << "-1" << sent << sentOutside.arg(-1).arg("FF");
        // 269 is 0x10D and -243 is 13 - 256, so both have the low byte 0x0D. They must still be
        // reported as never matching, because a received byte is compared with the whole value,
        // not with its low byte.
        QTest::newRow("269 never matches") << "269" << matched << matchedOutside.arg(269);
        QTest::newRow("-243 never matches") << "-243" << matched << matchedOutside.arg(-243);
        QTest::newRow("921600 baud") << "921600" << baud << "";
        QTest::newRow("hexadecimal baud") << "$3E8" << baud << "";
        QTest::newRow("0 baud") << "0" << baud << QString::fromUtf8("Eine Baudrate muss größer als 0 sein, nicht 0");
        QTest::newRow("negative baud") << "-9600" << baud
                                       << QString::fromUtf8("Eine Baudrate muss größer als 0 sein, nicht -9600");
        // This is 2^32, which would wrap to 0 in 32 bits. The expected text is the one for no
        // integer, not the one for a rate of 0.
        QTest::newRow("beyond 32 bits") << "4294967296" << baud << notAnInteger("4294967296");
    }
    void problem()
    {
        QFETCH(QString, text);
        QFETCH(IntegerUse, use);
        QFETCH(QString, problem);
        QCOMPARE(integerFieldProblem(text, use), problem);
    }

    // Each of the four fields in the window: marked while the user types a
    // bad text, unmarked again by a good one; nothing is raised meanwhile.
    void fieldsMarkWhileTyping_data()
    {
        // `tab` is the page's index in `PC_Main`; `enabler` names the control that has to be
        // clicked before the field accepts input, and is empty where the field is enabled from the
        // start.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("enabler");
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("good");
        QTest::newRow("Endbyte") << "Endbyte" << 2 << "" << "1x" << notAnInteger("1x") << "10";
        QTest::newRow("Endbyte2") << "Endbyte2" << 2 << "CBLast2" << "300"
                                  << QString::fromUtf8("300 liegt außerhalb von 0 … 255: gesendet wird nur das untere Byte, 0x2C")
                                  << "$0A";
        QTest::newRow("EndbyteR") << "EndbyteR" << 3 << "" << "-243"
                                  << QString::fromUtf8("-243 liegt außerhalb von 0 … 255: kein empfangenes Byte beendet einen Block")
                                  << "13";
        QTest::newRow("ED_UserBaud") << "ED_UserBaud" << 0 << "RB_User" << "9600 bd" << notAnInteger("9600 bd") << "250000";
    }
    void fieldsMarkWhileTyping()
    {
        QFETCH(QString, field);
        QFETCH(int, tab);
        QFETCH(QString, enabler);
        QFETCH(QString, bad);
        QFETCH(QString, problem);
        QFETCH(QString, good);
        FormFixture f;
        // The page has to be in front before the mouse click below, which goes to a position on
        // the control.
        f.find<QTabWidget>("PC_Main")->setCurrentIndex(tab);
        if (!enabler.isEmpty()) { // its box or button, clicked where its mark is
            auto *button = f.find<QAbstractButton>(enabler);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        }
        auto *edit = f.find<QLineEdit>(field);
        QVERIFY(edit->isEnabled());
        QVERIFY(!marked(edit)); // the defaults are good
        QCOMPARE(edit->toolTip(), QString());

        // Two steps, so the problem has to be worked out anew on each change: "-243" starts as
        // "-", which is no integer, and must end with the range message; "300" starts as the valid
        // "3".
        typeInto(edit, bad.left(1));
        typeInto(edit, bad);
        QVERIFY(marked(edit));
        QCOMPARE(edit->toolTip(), problem);
        // The field also carries the problem as a property, with the same wording as the tool tip.
        QCOMPARE(edit->property("integerProblem").toString(), problem);
        QCOMPARE(edit->text(), bad); // the text is the user's

        typeInto(edit, good);
        QVERIFY(!marked(edit));
        QCOMPARE(edit->toolTip(), QString());
        QCOMPARE(f.errors(), QStringList());
        QVERIFY(f.ui.messages.isEmpty());
    }

    // A marked text still fails, or is sent, when and as it always was.
    void handlersActAsBefore()
    {
        // One window serves all three parts, so the errors add up from part to part and the order
        // of the steps matters.
        FormFixture f;
        QVERIFY(f.openPort());
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("a.bin")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("AB");
        file.close();
        SendFileTab &send = *f.form->sendFile;
        // The answer is queued before the click because the load button asks for a file name.
        f.ui.fileAnswers << file.fileName();
        send.BtnLoad->click();
        f.waitForLoad();
        typeInto(send.Endbyte, QStringLiteral("300"));
        QVERIFY(marked(send.Endbyte));
        // Empties the line first, so that the read below sees just this send: the two file bytes
        // and 0x2C, the low byte of 300.
        f.board.drain();
        send.BtnSend->click();
        QCOMPARE(f.board.read(), QByteArray("AB\x2C"));

        ReceiveFileTab &receive = *f.form->receiveFile;
        typeInto(receive.EndbyteR, QStringLiteral("x"));
        QVERIFY(marked(receive.EndbyteR));
        QCOMPARE(f.errors(), QStringList()); // nothing until a byte is captured
        receive.CB_RF_en->setChecked(true);
        f.boardSends("A");
        // Exactly one error, raised by the captured byte; typing the bad text added none.
        QCOMPARE(f.errors(), QStringList{notAnInteger("x") + "."});

        ComSettingsTab &com = *f.form->comSettings;
        com.RB_User->click();
        typeInto(com.ED_UserBaud, QStringLiteral("0"));
        // 0 is an integer but no valid rate, so the range check alone marks it. It is then
        // replaced by "abc", the text that "Open" reads.
        QVERIFY(marked(com.ED_UserBaud));
        typeInto(com.ED_UserBaud, QStringLiteral("abc"));
        com.Btn_ComOpen->click();
        // Looks at the last error only, since the one from the receive part is still in the list.
        QCOMPARE(f.errors().last(), notAnInteger("abc") + ".");
        // The port was opened at the start of the test, yet after the failed "Open" it no longer
        // shows as open.
        QVERIFY(!f.form->LED_Comport->Checked());
    }
};

// Supplies a `main` with an application object, which the widgets need. The class is declared in
// this source file, so its moc output has to be included below.
QTEST_MAIN(IntegerMarksTest)
#include "test_integer_marks.moc"
