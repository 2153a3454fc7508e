// SPDX-License-Identifier: MIT
#include "script/JUnitReport.h"

#include <QXmlStreamWriter>

#include "script/ScriptResults.h"

// Turns the results of a run into JUnit XML and into a plain text transcript, leaving the results
// untouched. The XML is written in one pass: the totals, then one testcase per step, then the
// transcript as system-out. Names, messages and received text pass through xmlText before the
// writer escapes them. The words for step states are defined here too; the engine puts them in its
// transcript notes.
QString ScriptResults::stateText(ScriptStep::State state)
{
    switch (state) {
    case ScriptStep::State::Waiting: return QStringLiteral("waiting");
    case ScriptStep::State::Running: return QStringLiteral("running");
    case ScriptStep::State::Passed: return QStringLiteral("passed");
    case ScriptStep::State::Failed: return QStringLiteral("failed");
    }
    return {};
}

namespace {

// Three decimals keep the full milliseconds: 12345 gives "12.345". The 'f' format keeps long runs
// free of exponents.
QString seconds(qint64 ms) { return QString::number(double(ms) / 1000.0, 'f', 3); }

// XML 1.0 has no place for most control characters, not even escaped: what a
// board sent is shown with them as "?" (the line assembler keeps none; a note
// may hold one).
QString xmlText(const QString &text)
{
    QString out = text;
    // Newline and tab are allowed in XML and stay; a carriage return also becomes "?".
    for (QChar &c : out)
        if (c.unicode() < 0x20 && c != QLatin1Char('\n') && c != QLatin1Char('\t'))
            c = QLatin1Char('?');
    return out;
}

QString failureBody(const ScriptStep &step)
{
    QString body = step.message + QLatin1Char('\n');
    // A failure that was not about a pattern or a time-out has an empty pattern and 0 ms, and
    // those lines are left out.
    if (!step.pattern.isEmpty())
        body += QStringLiteral("pattern: %1\n").arg(step.pattern);
    if (step.timeoutMs > 0)
        body += QStringLiteral("timeout: %1 ms\n").arg(step.timeoutMs);
    // The count is that of the lines really kept, so it may be 0 early in a run.
    body += QStringLiteral("last %1 lines received:\n").arg(step.lastLines.size());
    for (const QString &line : step.lastLines)
        body += QStringLiteral("  %1\n").arg(line);
    return body;
}

} // namespace

QByteArray JUnitReport::transcriptText(const ScriptResults &results)
{
    QByteArray out;
    for (const TranscriptEntry &e : results.transcript) {
        const char mark = e.kind == TranscriptEntry::Kind::Sent ? '>' : e.kind == TranscriptEntry::Kind::Received ? '<' : '#';
        // Right-aligned to nine characters, so the marks line up up to 99999.999 seconds; a longer
        // time widens the field and is not cut.
        out += QStringLiteral("[%1] ").arg(seconds(e.ms), 9).toLatin1();
        out += mark;
        out += ' ';
        out += e.text;
        out += '\n';
    }
    return out;
}

QByteArray JUnitReport::write(const ScriptResults &results)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    const QString suite = results.file;
    // Both suite elements take the same strings, so their totals agree.
    const QString tests = QString::number(results.steps.size());
    const QString failures = QString::number(results.failures());
    w.writeStartElement(QStringLiteral("testsuites"));
    w.writeAttribute(QStringLiteral("name"), xmlText(suite));
    w.writeAttribute(QStringLiteral("tests"), tests);
    w.writeAttribute(QStringLiteral("failures"), failures);
    w.writeAttribute(QStringLiteral("time"), seconds(results.elapsedMs));
    w.writeStartElement(QStringLiteral("testsuite"));
    w.writeAttribute(QStringLiteral("name"), xmlText(suite));
    w.writeAttribute(QStringLiteral("tests"), tests);
    w.writeAttribute(QStringLiteral("failures"), failures);
    w.writeAttribute(QStringLiteral("errors"), QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("time"), seconds(results.elapsedMs));
    // Nested steps come out side by side in the order they began; the time of an outer step
    // includes that of its inner ones.
    for (const ScriptStep &step : results.steps) {
        w.writeStartElement(QStringLiteral("testcase"));
        w.writeAttribute(QStringLiteral("name"), xmlText(step.name));
        w.writeAttribute(QStringLiteral("classname"), xmlText(suite));
        w.writeAttribute(QStringLiteral("time"), seconds(step.elapsedMs));
        if (step.state == ScriptStep::State::Failed) {
            w.writeStartElement(QStringLiteral("failure"));
            w.writeAttribute(QStringLiteral("message"), xmlText(step.message));
            w.writeAttribute(QStringLiteral("type"), QStringLiteral("failure"));
            w.writeCharacters(xmlText(failureBody(step)));
            w.writeEndElement();
        } else if (step.state != ScriptStep::State::Passed) {
            // A step still waiting or running is neither a pass nor a failure, so it is reported
            // as skipped.
            w.writeEmptyElement(QStringLiteral("skipped"));
        }
        w.writeEndElement();
    }
    // xmlText leaves newlines alone, so the transcript keeps its lines.
    w.writeTextElement(QStringLiteral("system-out"), xmlText(QString::fromUtf8(transcriptText(results))));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}
