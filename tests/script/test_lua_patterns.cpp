// SPDX-License-Identifier: MIT
// A wait's pattern is judged before any line comes, by Lua 5.4's rules.
#include <QtTest>

#include "script/LuaPatterns.h"

// Feeds patterns to luapatterns::problem() without any text to match, and compares the answer with
// the exact wording expected. An empty answer means that the pattern is accepted. The good rows
// come first and cover syntax that a simple bracket count would misjudge; the bad rows give one
// mistake each.
class TestLuaPatterns : public QObject {
    Q_OBJECT
private slots:
    void problem_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QString>("problem");
        const QString good;
        QTest::newRow("plain text") << QByteArray("OK") << good;
        QTest::newRow("anchors and classes") << QByteArray("^GPIO_RD_%u%d%d=(%d)$") << good;
        QTest::newRow("a position capture") << QByteArray("()OK()") << good;
        QTest::newRow("nested captures") << QByteArray("((%d+)-(%d+))") << good;
        QTest::newRow("a back reference") << QByteArray("(%w)%1") << good;
        // A ']' directly after '[' is an ordinary member of the set, so the second one closes it.
        QTest::newRow("a set with ']' first") << QByteArray("[]a]") << good;
        QTest::newRow("a negated set with an escape") << QByteArray("[^%]x]+") << good;
        // The two characters after %b are its arguments and open no capture.
        QTest::newRow("a balance") << QByteArray("%b()") << good;
        QTest::newRow("a frontier") << QByteArray("%f[%w]%w+") << good;
        QTest::newRow("escaped specials") << QByteArray("%[Run%-Mode%]") << good;
        QTest::newRow("')' alone") << QByteArray("a)") << QStringLiteral("invalid pattern capture");
        QTest::newRow("an unfinished capture") << QByteArray("x(") << QStringLiteral("unfinished capture");
        QTest::newRow("'%' at the end") << QByteArray("50%") << QStringLiteral("malformed pattern (ends with '%')");
        QTest::newRow("an open set") << QByteArray("[abc") << QStringLiteral("malformed pattern (missing ']')");
        // Inside a set the missing ']' is reported, not the '%' at the end.
        QTest::newRow("an open set ending in '%'") << QByteArray("[a%") << QStringLiteral("malformed pattern (missing ']')");
        QTest::newRow("%b short") << QByteArray("%b(") << QStringLiteral("malformed pattern (missing arguments to '%b')");
        QTest::newRow("%f without a set") << QByteArray("%fx") << QStringLiteral("missing '[' after '%f' in pattern");
        QTest::newRow("a reference to no capture") << QByteArray("(a)%2") << QStringLiteral("invalid capture index %2");
        // Capture 1 exists but is still open where %1 refers to it.
        QTest::newRow("a reference to an open capture") << QByteArray("(a%1)") << QStringLiteral("invalid capture index %1");
        QTest::newRow("%0") << QByteArray("(a)%0") << QStringLiteral("invalid capture index %0");
        // Lua allows 32 captures, so 33 is the first count that fails.
        QTest::newRow("33 captures") << QByteArray("(a)").repeated(33)
                                     << QStringLiteral("too many captures");
    }
    void problem()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QString, problem);
        QCOMPARE(luapatterns::problem(pattern), problem);
    }
};

QTEST_MAIN(TestLuaPatterns)
#include "test_lua_patterns.moc"
