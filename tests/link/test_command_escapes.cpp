// SPDX-License-Identifier: MIT
// "\x-Escapes" on "Debug": ticked, a command line takes \r \n \t \\ and \xNN,
// so that any byte goes out from the command field; a bad escape marks the
// field and sends nothing. Unticked (as at start), a backslash is a byte.

#include <QtTest>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "EchoBoard.h"
#include "FormFixture.h"
#include "link/CommandEscapes.h"
#include "link/DebugTab.h"

namespace {
struct Debug : FormFixture {
    DebugTab &debug = *form->debug;

    bool ready(bool escapes)
    {
        if (!openPort())
            return false;
        form->PC_Main->setCurrentWidget(&debug);
        if (escapes)
            clickAsUser(debug.CB_Escapes, Qt::LeftButton, QPoint(8, debug.CB_Escapes->height() / 2));
        board.drain();
        return debug.CB_Escapes->isChecked() == escapes;
    }
    void typeAndSend(const QString &text)
    {
        typeInto(debug.Edit_TX, text);
        clickAsUser(debug.Btn_Send);
    }
};
} // namespace

class CommandEscapesTest : public QObject {
    Q_OBJECT
private slots:
    void decode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("badAt"); // 1-based position of the bad escape; 0: none
        QTest::newRow("plain") << "GPIO_RD_A00" << QByteArray("GPIO_RD_A00") << 0;
        QTest::newRow("empty") << "" << QByteArray() << 0;
        QTest::newRow("each short escape") << "a\\rb\\nc\\td\\\\e" << QByteArray("a\rb\nc\td\\e") << 0;
        QTest::newRow("hex, both cases") << "\\x00\\x7f\\xFF\\xaB" << QByteArray("\x00\x7f\xff\xab", 4) << 0;
        QTest::newRow("an escaped backslash before x") << "\\\\x41" << QByteArray("\\x41") << 0;
        QTest::newRow("hex followed by a digit") << "\\x414" << QByteArray("A4") << 0;
        QTest::newRow("unknown letter") << "ab\\q" << QByteArray() << 3;
        QTest::newRow("backslash at the end") << "HELP\\" << QByteArray() << 5;
        QTest::newRow("one hex digit at the end") << "\\x4" << QByteArray() << 1;
        QTest::newRow("no hex digits") << "x\\xg0" << QByteArray() << 2;
        QTest::newRow("second digit not hex") << "\\x4z" << QByteArray() << 1;
        QTest::newRow("bad after good") << "\\r\\n\\a" << QByteArray() << 5;
    }
    void decode()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, bytes);
        QFETCH(int, badAt);
        const CommandEscapes::Decoded d = CommandEscapes::decode(typed);
        QCOMPARE(d.ok(), badAt == 0);
        if (badAt == 0) {
            QCOMPARE(d.text.toLatin1(), bytes);
            QCOMPARE(d.text.size(), bytes.size()); // one character per byte
        } else {
            QVERIFY2(d.problem.contains(QStringLiteral("Stelle %1").arg(badAt)), qPrintable(d.problem));
        }
    }

    // Every byte value through \xNN, to a board that echoes it all back.
    void everyByteReachesAnEchoingBoard()
    {
        Debug f;
        QVERIFY(f.ready(true));
        QString typed;
        QByteArray expected;
        for (int b = 0; b < 256; ++b) {
            typed += QStringLiteral("\\x%1").arg(b, 2, 16, QLatin1Char('0'));
            expected += char(b);
        }
        expected += '\r'; // the line end
        EchoBoard echo(f.board.masterFd(), expected.size(), 20);
        f.typeAndSend(typed);
        echo.join();
        QCOMPARE(echo.received(), expected);
        QCOMPARE(echo.echoed(), expected.size());
        QCOMPARE(f.debug.Edit_TX->property("fieldProblem").toString(), QString());
    }

    // Ticked: a bad escape marks the field while typed and the line stays
    // here; unticked, the same text goes out as typed.
    void aBadEscapeIsRefused_data()
    {
        QTest::addColumn<bool>("escapes");
        QTest::newRow("ticked") << true;
        QTest::newRow("unticked") << false;
    }
    void aBadEscapeIsRefused()
    {
        QFETCH(bool, escapes);
        Debug f;
        QVERIFY(f.ready(escapes));
        f.typeAndSend(QStringLiteral("GPIO_RD\\qA00"));
        const QString problem = f.debug.Edit_TX->property("fieldProblem").toString();
        if (!escapes) {
            QCOMPARE(problem, QString());
            QCOMPARE(f.board.read(), QByteArray("GPIO_RD\\qA00\r"));
            return;
        }
        QVERIFY2(problem.contains(QString::fromUtf8("„\\q“")), qPrintable(problem));
        QCOMPARE(f.debug.Edit_TX->toolTip(), problem);
        QVERIFY(!f.debug.Edit_TX->styleSheet().isEmpty());
        QCOMPARE(f.board.read(), QByteArray());
        QVERIFY(f.debug.history().entries().isEmpty());
        // Put right, the mark goes and the line goes out.
        f.typeAndSend(QStringLiteral("GPIO_RD\\x5FA00"));
        QCOMPARE(f.debug.Edit_TX->property("fieldProblem").toString(), QString());
        QVERIFY(f.debug.Edit_TX->styleSheet().isEmpty());
        QCOMPARE(f.board.read(), QByteArray("GPIO_RD_A00\r"));
    }
};

QTEST_MAIN(CommandEscapesTest)
#include "test_command_escapes.moc"
