// SPDX-License-Identifier: MIT
// The shared integer conversion of typed numbers and received values.

#include <QtTest>

#include "base/IntConv.h"
#include "base/KError.h"

// Feeds texts to the integer conversion and checks both outcomes, a 32-bit signed value or a
// refusal. Each test runs once per row of the table its _data method fills. Accepted texts go
// through StrToInt alone, refused ones through tryStrToInt as well, so the two entry points must
// agree on what is no number.
class IntConvTest : public QObject {
    Q_OBJECT
private slots:
    void converts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "921600" << 921600;
        QTest::newRow("zero") << "0" << 0;
        // Zeros in front do not mean octal: 0013 is 13, not 11.
        QTest::newRow("leading zeros") << "0013" << 13;
        QTest::newRow("plus") << "+13" << 13;
        QTest::newRow("minus") << "-243" << -243;
        QTest::newRow("leading blanks") << "   42" << 42;
        QTest::newRow("blanks before sign") << "  -7" << -7;
        QTest::newRow("dollar") << "$0D" << 13;
        QTest::newRow("x lower") << "x1f" << 31;
        QTest::newRow("X upper") << "XFF" << 255;
        QTest::newRow("0x") << "0x0D" << 13;
        QTest::newRow("0X mixed case digits") << "0XaB" << 171;
        QTest::newRow("negative hex") << "-$10" << -16;
        // Eight hex digits fill all 32 bits and are read as two's complement, so $FFFFFFFF is -1,
        // while a ninth digit is refused below.
        QTest::newRow("eight hex digits as signed") << "$FFFFFFFF" << -1;
        QTest::newRow("hex sign bit") << "$80000000" << INT32_MIN;
        QTest::newRow("int max") << "2147483647" << INT32_MAX;
        QTest::newRow("int min") << "-2147483648" << INT32_MIN;
        QTest::newRow("four-character ADC value") << "4095" << 4095;
        QTest::newRow("padded ADC value") << "  12" << 12;
    }
    void converts()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(StrToInt(text), value);
    }

    void fails_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("sign only") << "-";
        QTest::newRow("trailing blank") << "13 ";
        QTest::newRow("blank inside") << "1 3";
        QTest::newRow("letters") << "abc";
        QTest::newRow("stray character") << "12a";
        // One past INT32_MAX; decimal text does not wrap, although $80000000 with the same bits is
        // accepted.
        QTest::newRow("overflow") << "2147483648";
        QTest::newRow("underflow") << "-2147483649";
        QTest::newRow("huge") << "99999999999999999999";
        QTest::newRow("prefix without digits") << "$";
        QTest::newRow("0x without digits") << "0x";
        QTest::newRow("nine hex digits") << "$100000000";
        QTest::newRow("bad hex digit") << "$0G";
        QTest::newRow("decimal point") << "1.5";
        QTest::newRow("double sign") << "+-1";
        QTest::newRow("tab instead of blank") << "\t1";
    }
    void fails()
    {
        QFETCH(QString, text);
        QVERIFY(!tryStrToInt(text).has_value());
        try {
            // Must throw; the next line is reached only if a value came back.
            StrToInt(text);
            QFAIL("no failure");
        } catch (const KError &e) {
            // The message quotes the text untrimmed, so "13 " keeps its blank inside the quotes.
            QCOMPARE(e.message(), QString::fromUtf8("'%1' ist kein gültiger Integerwert").arg(text));
        }
    }
};

QTEST_APPLESS_MAIN(IntConvTest)
#include "test_intconv.moc"
