// SPDX-License-Identifier: MIT
// The JUnit report of a run: valid against the common schema whatever the
// board sent, one test case per step with its time, a failure with its
// reason, pattern, time-out and last lines, the transcript in system-out.
#include <QXmlStreamReader>
#include <QtTest>

#include "JUnitCheck.h"
#include "script/JUnitReport.h"
#include "script/ScriptResults.h"

namespace {

// Builds one fixed result by hand, a passed and a failed step with a three-line transcript, and
// checks the XML that JUnitReport::write() makes of it. The bytes given as received go into both
// the failure's last lines and the transcript, so awkward input reaches two places of the report.
// No script runs here, which makes the times exact. find() then reads the report back through an
// XML parser, so the tests compare the unescaped text.
ScriptResults sample(const QByteArray &received)
{
    ScriptResults r;
    r.file = QStringLiteral("check.lua");
    r.elapsedMs = 1234;
    ScriptStep ok;
    ok.name = QStringLiteral("HELP");
    ok.state = ScriptStep::State::Passed;
    ok.elapsedMs = 12;
    ScriptStep bad;
    // The name holds characters that XML must escape, so the schema check fails if they are
    // written raw.
    bad.name = QStringLiteral("pin <B03> & \"read\"");
    bad.state = ScriptStep::State::Failed;
    bad.elapsedMs = 500;
    bad.message = QStringLiteral("check.lua:14: timed out after 500 ms waiting for \"^GPIO_RD_B03=1\"");
    bad.pattern = QStringLiteral("\"^GPIO_RD_B03=1\"");
    bad.timeoutMs = 500;
    // Here each byte becomes one character, while the transcript below keeps the raw bytes. For
    // the UTF-8 row the two therefore hold different text, and just the transcript's is compared.
    bad.lastLines = {QStringLiteral("OK"), QString::fromLatin1(received)};
    r.steps = {ok, bad};
    // Times are milliseconds from the start and come out as seconds with three decimals: 17
    // becomes 0.017 and 1500 becomes 1.500.
    r.transcript = {{0, TranscriptEntry::Kind::Sent, "GPIO_RD_B03"},
                    {17, TranscriptEntry::Kind::Received, received},
                    {1500, TranscriptEntry::Kind::Note, "failed"}};
    r.outcome = ScriptOutcome::StepFailed;
    return r;
}

// The text of the first element of that name, and its attributes.
struct Element {
    // The text and attributes belong to the first match, while count covers the later ones too. A
    // count of 0 means there was no such element.
    QString text;
    QXmlStreamAttributes attributes;
    int count = 0;
};
Element find(const QByteArray &xml, const QString &name)
{
    Element e;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name) {
            if (e.count++ == 0) {
                // Attributes first: reading the text moves the parser to the end tag and loses
                // them.
                e.attributes = reader.attributes();
                e.text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        }
    }
    return e;
}

} // namespace

class TestJUnitReport : public QObject {
    Q_OBJECT
private slots:
    void validatesAgainstTheSchema_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<QString>("shown"); // in system-out
        QTest::newRow("plain text") << QByteArray("GPIO_RD_B03=0") << QStringLiteral("GPIO_RD_B03=0");
        // "]]>" would end a CDATA section early, so it has to survive whichever way the writer
        // stores the text.
        QTest::newRow("markup and entities") << QByteArray("<b>&amp;</b> ]]> \"'")
                                             << QStringLiteral("<b>&amp;</b> ]]> \"'");
        // (XML 1.0 cannot hold them, not even escaped)
        QTest::newRow("control characters") << QByteArray("a\x01\x1b[2Jb\x7f") << QStringLiteral("a??[2Jb\x7f");
        // Six bytes must come back as four characters, which shows that the transcript is decoded
        // as UTF-8 and not byte by byte.
        QTest::newRow("UTF-8") << QByteArray("Gr\xc3\xbc\xc3\x9f") << QStringLiteral("Gr\u00fc\u00df");
    }
    void validatesAgainstTheSchema()
    {
        if (!xmllintAvailable())
            QSKIP("xmllint is not installed (Debian libxml2-utils): the schema cannot be checked");
        QFETCH(QByteArray, received);
        QFETCH(QString, shown);
        const QByteArray xml = JUnitReport::write(sample(received));
        const QString problems = junitProblems(xml);
        QVERIFY2(problems.isEmpty(), qPrintable(problems + QString::fromUtf8(xml)));
        const QString out = find(xml, QStringLiteral("system-out")).text;
        // The line break at the end makes sure that nothing follows the expected text on its line.
        QVERIFY2(out.contains(QStringLiteral("[    0.017] < ") + shown + QLatin1Char('\n')), qPrintable(out));
    }

    void oneTestCasePerStepWithTheFailure()
    {
        const QByteArray xml = JUnitReport::write(sample("GPIO_RD_B03=0"));
        const Element suite = find(xml, QStringLiteral("testsuite"));
        QCOMPARE(suite.attributes.value(QStringLiteral("tests")).toString(), QStringLiteral("2"));
        QCOMPARE(suite.attributes.value(QStringLiteral("failures")).toString(), QStringLiteral("1"));
        // The suite's time is the run's own 1234 ms, not the sum of its steps, which would be
        // 0.512.
        QCOMPARE(suite.attributes.value(QStringLiteral("time")).toString(), QStringLiteral("1.234"));
        const Element testcase = find(xml, QStringLiteral("testcase"));
        QCOMPARE(testcase.count, 2);
        QCOMPARE(testcase.attributes.value(QStringLiteral("name")).toString(), QStringLiteral("HELP"));
        QCOMPARE(testcase.attributes.value(QStringLiteral("time")).toString(), QStringLiteral("0.012"));
        const Element failure = find(xml, QStringLiteral("failure"));
        // One failure for two test cases: the passed step must not carry the element.
        QCOMPARE(failure.count, 1);
        QCOMPARE(failure.attributes.value(QStringLiteral("message")).toString(),
                 QStringLiteral("check.lua:14: timed out after 500 ms waiting for \"^GPIO_RD_B03=1\""));
        QVERIFY(failure.text.contains(QStringLiteral("pattern: \"^GPIO_RD_B03=1\"\n")));
        QVERIFY(failure.text.contains(QStringLiteral("timeout: 500 ms\n")));
        // The 2 is the number of lines kept in lastLines, and each of them is indented by two
        // blanks.
        QVERIFY(failure.text.contains(QStringLiteral("last 2 lines received:\n  OK\n  GPIO_RD_B03=0\n")));
        QCOMPARE(find(xml, QStringLiteral("system-out")).text,
                 QStringLiteral("[    0.000] > GPIO_RD_B03\n[    0.017] < GPIO_RD_B03=0\n[    1.500] # failed\n"));
    }
};

QTEST_MAIN(TestJUnitReport)
#include "test_junit_report.moc"
