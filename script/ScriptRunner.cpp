// SPDX-License-Identifier: MIT
#include "script/ScriptRunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "base/Clock.h"
#include <QFile>
#include "script/HeadlessPort.h"
#include "script/JUnitReport.h"
#include "script/ScriptEngine.h"

namespace {

// Flushed line by line, so that a reader behind a pipe sees each step as it ends.
void out(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void err(const QString &line) { std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr); }

QString stepLine(const ScriptStep &step)
{
    // Milliseconds shown as seconds: 1234 gives "1.234". Every state but Passed is printed as
    // FAIL.
    const QString time = QString::number(double(step.elapsedMs) / 1000.0, 'f', 3);
    if (step.state == ScriptStep::State::Passed)
        return QStringLiteral("PASS %1 (%2 s)").arg(step.name, time);
    return QStringLiteral("FAIL %1 (%2 s): %3").arg(step.name, time, step.message);
}

// Writes a report file whole; false with the reason on stderr.
bool save(const QString &path, const QByteArray &bytes, const char *what)
{
    QFile file(path);
    // A short write counts as a failure, and flush() brings out errors that QFile's buffer would
    // still hide.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush())
        return true;
    err(QStringLiteral("kestrel-terminal: cannot write the %1 %2: %3").arg(QLatin1String(what), path, file.errorString()));
    return false;
}

} // namespace

int ScriptRunner::run(const ScriptRunOptions &options)
{
    HeadlessPort port;
    ScriptEngine engine(port);
    // The engine refers to the port and the port to the engine; the engine is declared last and so
    // is destroyed first.
    port.setEngine(&engine);
    QString error;
    // Loading comes before the open, so a script that does not load leaves the port untouched.
    if (!engine.loadFile(options.file, &error)) {
        err(error);
        return int(ScriptOutcome::ScriptError);
    }
    if (const QString failure = port.open(options.port, options.baud); !failure.isEmpty()) {
        err(QStringLiteral("kestrel-terminal: cannot open %1: %2").arg(options.port, failure));
        return int(ScriptOutcome::PortFailed);
    }
    // Connected before start(), because the run may already end inside that call.
    QObject::connect(&engine, &ScriptEngine::stepEnded, [&engine](int index) {
        out(stepLine(engine.results().steps[size_t(index)]));
    });
    QObject::connect(&engine, &ScriptEngine::logged, [](const QString &text) { out(QStringLiteral("  ") + text); });
    // This exit code is not used; the status comes from the results.
    QObject::connect(&engine, &ScriptEngine::runEnded, [](ScriptOutcome) { QCoreApplication::exit(0); });
    std::unique_ptr<ClockTimer> limit;
    if (options.timeoutS > 0) {
        limit = Clock::current().timer([&engine, &options] {
            engine.stop(ScriptOutcome::TimedOut,
                        QStringLiteral("%1: the run took longer than --timeout %2 s")
                            .arg(engine.results().file)
                            .arg(options.timeoutS));
        });
        limit->setSingleShot(true);
        limit->start(options.timeoutS * 1000);
    }
    engine.start();
    // exit() does nothing while no event loop runs, so entering exec() after a run that ended
    // inside start() would leave nothing to end the loop.
    if (!engine.finished())
        QCoreApplication::exec();
    if (limit)
        limit->stop();
    port.close();

    const ScriptResults &results = engine.results();
    if (results.outcome == ScriptOutcome::ScriptError || results.outcome == ScriptOutcome::PortFailed)
        err(results.error);
    out(QStringLiteral("%1: %2 %3, %4 failed (%5 s)")
            .arg(results.file)
            .arg(results.steps.size())
            .arg(results.steps.size() == 1 ? QStringLiteral("step") : QStringLiteral("steps"))
            .arg(results.failures())
            .arg(QString::number(double(results.elapsedMs) / 1000.0, 'f', 3)));
    // Each report is tried even if the other failed, because save() stands to the left of &&.
    bool saved = true;
    if (!options.junit.isEmpty())
        saved = save(options.junit, JUnitReport::write(results), "JUnit report") && saved;
    if (!options.log.isEmpty())
        saved = save(options.log, JUnitReport::transcriptText(results), "transcript") && saved;
    const int status = int(results.outcome);
    // An unwritten report turns only a passed run into status 2; a run with a failed step keeps
    // its 1.
    return status == 0 && !saved ? int(ScriptOutcome::ScriptError) : status;
}
