// SPDX-License-Identifier: MIT
#include "script/ScriptEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <lua.hpp>

#include "base/Clock.h"
#include "script/ScriptPort.h"
#include "script/ScriptVocabulary.h"

using scriptsandbox::ErrorKind;

// Runs a Lua script as a coroutine that is resumed whenever its wait is settled. Loading compiles
// the text and start makes the first resume; after that a received line, the timer or a lost port
// calls wake, which records the reason and resumes. inResume_ marks the time the script itself is
// running: events arriving then are only stored, because a running coroutine cannot be resumed
// again. Failures are recorded in results_ by failStep, and finish closes the run, whether the
// coroutine came to its end or was stopped. The port is held by reference and must outlive the
// engine.
ScriptEngine::ScriptEngine(ScriptPort &port, QObject *parent)
    : QObject(parent), port_(port), clock_(Clock::current())
{
    memory_.limit = kMemoryLimit;
    L_ = scriptsandbox::open(&memory_);
    // Without a state nothing is set up, and loadText reports that the engine cannot start.
    if (L_) {
        *static_cast<ScriptEngine **>(lua_getextraspace(L_)) = this;
        lua_getglobal(L_, LUA_STRLIBNAME);
        lua_getfield(L_, -1, "find");
        findRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        lua_pop(L_, 1);
        // The empty table only reserves a registry slot; match puts a new table there for each
        // hit.
        lua_newtable(L_);
        resultRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
        ScriptVocabulary::install(L_);
    }
    timer_ = clock_.timer([this] { timerTick(); });
    timer_->setSingleShot(true);
}

ScriptEngine::~ScriptEngine()
{
    if (sendRunning_)
        port_.cancelSend();
    if (L_)
        lua_close(L_);
}

bool ScriptEngine::loadFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read the script%2")
                     .arg(path, info.exists() && !info.isFile() ? QStringLiteral(" (not a file)") : QString());
        return false;
    }
    return loadText(file.readAll(), info.fileName(), info.absolutePath(), error);
}

bool ScriptEngine::loadText(const QByteArray &text, const QString &name, const QString &dir, QString *error)
{
    results_.file = name;
    dir_ = dir;
    // An engine runs one script: once co_ exists a further load is refused. After a failed compile
    // co_ is still null, so another load may be tried.
    if (!L_ || co_) {
        *error = QStringLiteral("%1: the script engine cannot start").arg(name);
        return false;
    }
    // The "@" tells Lua that the chunk name is a file name, so its messages begin with
    // "name:line:".
    const QByteArray chunk = "@" + name.toUtf8();
    // Mode "t" accepts source text only and refuses precompiled chunks.
    if (luaL_loadbufferx(L_, text.constData(), size_t(text.size()), chunk.constData(), "t") != LUA_OK) {
        *error = QString::fromUtf8(lua_tostring(L_, -1));
        lua_pop(L_, 1);
        return false;
    }
    co_ = lua_newthread(L_);
    // The reference keeps the coroutine from being garbage collected. It also takes the thread off
    // the stack, which leaves the compiled function on top for lua_xmove.
    threadRef_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    lua_xmove(L_, co_, 1);
    ScriptVocabulary::watchRunaway(co_);
    return true;
}

void ScriptEngine::start()
{
    if (!co_ || started_)
        return;
    started_ = true;
    startMs_ = now();
    resume(0);
}

qint64 ScriptEngine::now() const { return clock_.nowMs(); }

qint64 ScriptEngine::elapsedMs() const
{
    // Once the run is over the time stands still at the value finish stored.
    return !started_ ? 0 : finished_ ? results_.elapsedMs : now() - startMs_;
}

void ScriptEngine::resume(int nargs)
{
    inResume_ = true;
    resumedMs_ = eventsMs_ = now();
    int results = 0;
    const int status = lua_resume(co_, L_, nargs, &results);
    inResume_ = false;
    if (status == LUA_YIELD) {
        // What the script yields is not used, but must leave the stack before the next resume.
        lua_pop(co_, results);
        if (stopAsked_) { // asked while it ran, before the watch looked
            stopAsked_ = false;
            stop(stopOutcome_, stopWhy_);
        }
        return;
    }
    ended(status);
}

void ScriptEngine::ended(int status)
{
    if (finished_)
        return;
    if (status == LUA_OK) {
        // A script without steps counts as one passed step, so that the report is not empty.
        if (results_.steps.empty()) {
            ScriptStep whole;
            whole.name = results_.file;
            whole.state = ScriptStep::State::Passed;
            whole.startMs = startMs_;
            whole.elapsedMs = now() - startMs_;
            results_.steps.push_back(whole);
            emit stepEnded(0);
        }
        finish(results_.failures() ? ScriptOutcome::StepFailed : ScriptOutcome::Passed);
        return;
    }
    ErrorKind kind = ErrorKind::Failure;
    // kind only means something when this is true; any other error is a plain Lua error.
    const bool ours = scriptsandbox::kindOf(co_, -1, &kind);
    QString message = QString::fromUtf8(scriptsandbox::messageOf(co_, -1));
    if (status == LUA_ERRMEM) {
        // The limit is shown in MiB: 64 << 20 bytes shifted back by 20 gives 64.
        message = QStringLiteral("%1: the script needs more than %2 MiB").arg(results_.file).arg(kMemoryLimit >> 20);
        failStep(message);
        finish(ScriptOutcome::StepFailed);
        return;
    }
    if (ours && kind == ErrorKind::Failure) { // recorded where it was raised
        finish(ScriptOutcome::StepFailed);
        return;
    }
    if (ours && kind == ErrorKind::Stopped) { // recorded where it was raised
        finish(stopOutcome_, message);
        return;
    }
    // With no steps yet, or with one running, the error is recorded as a step failure. Between
    // steps it appears only as the error of the run.
    if (results_.steps.empty() || !stepStack_.empty())
        failStep(message);
    finish(ours && kind == ErrorKind::Port ? ScriptOutcome::PortFailed : ScriptOutcome::ScriptError, message);
}

void ScriptEngine::finish(ScriptOutcome outcome, const QString &error)
{
    // Set first, so that running() is false for whatever the calls below set off, and late lines
    // or a lost port are ignored.
    finished_ = true;
    timer_->stop();
    if (sendRunning_) {
        sendRunning_ = false;
        note(TranscriptEntry::Kind::Note, "send " + port_.cancelSend().toUtf8());
    }
    // A break the script left on would otherwise hold the line after the run.
    if (breakOn_) {
        breakOn_ = false;
        port_.setBreak(false);
    }
    // Closes the innermost step first; one that has already failed keeps its own message.
    while (!stepStack_.empty())
        endStep(false);
    wait_ = {};
    results_.outcome = outcome;
    results_.error = error;
    results_.elapsedMs = now() - startMs_;
    // Comes last, so that a receiver finds the results complete.
    emit runEnded(outcome);
}

void ScriptEngine::stop(ScriptOutcome outcome, const QString &why)
{
    if (!running())
        return;
    // A coroutine cannot be closed while it is executing, so the request is only stored here.
    if (inResume_) { // the runaway watch raises it
        stopAsked_ = true;
        stopOutcome_ = outcome;
        stopWhy_ = why;
        return;
    }
    QString message = why;
    if (sendRunning_) {
        sendRunning_ = false;
        const QString cut = port_.cancelSend();
        note(TranscriptEntry::Kind::Note, "send " + cut.toUtf8());
        if (!cut.isEmpty())
            message += QStringLiteral(" (the send was %1)").arg(cut);
    }
    // Done while the step is still on the stack, so that the reason is why and not the general
    // text endStep would give.
    failStep(message);
#if LUA_VERSION_RELEASE_NUM >= 50406
    // Closes the suspended coroutine, including its pending to-be-closed variables.
    lua_closethread(co_, L_);
#else
    lua_resetthread(co_);
#endif
    finish(outcome, why);
}

// --- Received lines and waits ---------------------------------------------------

void ScriptEngine::takeLine(const QByteArray &line)
{
    if (!running())
        return;
    note(TranscriptEntry::Kind::Received, line);
    history_.add(line);
    // During a resume the coroutine is the state that executes, so Lua calls have to be made on
    // it.
    lua_State *L = inResume_ ? co_ : L_;
    // Outside the script nothing would catch Lua's memory error: the few
    // bytes of a match are not held to the script's bound.
    struct Unbounded {
        scriptsandbox::Memory &memory;
        size_t limit = memory.limit;
        ~Unbounded() { memory.limit = limit; }
    } unbounded{memory_};
    if (!inResume_)
        memory_.limit = size_t(-1);
    QString error;
    // fail_on is tested before the wait, so a line that fits both fails.
    if (!failOn_.empty() && match(L, failOn_, true, line, &error) == Match::Yes) {
        history_.matched(history_.end() - 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, resultRef_);
        // match was called with several set, so the first entry is the alternative's number,
        // counted from 1.
        lua_rawgeti(L, -1, 1);
        const int which = int(lua_tointeger(L, -1));
        lua_pop(L, 2);
        const QString why = QStringLiteral("line \"%1\" matches fail_on(\"%2\")")
                                .arg(QString::fromLatin1(line), QString::fromLatin1(failOn_[size_t(which - 1)].pattern));
        // There is no wait to wake, so the reason is kept.
        if (inResume_ || wait_.kind == WaitKind::None)
            pendingFailure_ = why;
        else
            wake(Woken::FailOn, why);
        return;
    }
    // The line stays in the history as unmatched, where a later wait can still find it.
    if (inResume_ || wait_.kind != WaitKind::Expect)
        return;
    const Match m = match(L_, wait_.alternatives, wait_.several, line, &error);
    if (m == Match::Yes) {
        history_.matched(history_.end() - 1);
        wake(Woken::Matched);
    } else if (m == Match::Error) {
        wake(Woken::Error, error);
    }
}

ScriptEngine::Match ScriptEngine::match(lua_State *L, const std::vector<Alternative> &alternatives, bool several,
                                        const QByteArray &line, QString *error)
{
    // The first alternative in the list that fits wins, wherever in the line it matches.
    for (size_t i = 0; i < alternatives.size(); ++i) {
        const Alternative &alt = alternatives[i];
        const int top = lua_gettop(L);
        int captures = 0;
        if (alt.plain) {
            if (!line.contains(alt.pattern))
                continue;
        } else {
            lua_rawgeti(L, LUA_REGISTRYINDEX, findRef_);
            lua_pushlstring(L, line.constData(), size_t(line.size()));
            lua_pushlstring(L, alt.pattern.constData(), size_t(alt.pattern.size()));
            // A protected call, so that a bad pattern comes back as a result and does not raise an
            // error through the engine.
            if (lua_pcall(L, 2, LUA_MULTRET, 0) != LUA_OK) {
                *error = QStringLiteral("bad pattern \"%1\": %2")
                             .arg(QString::fromLatin1(alt.pattern), QString::fromUtf8(lua_tostring(L, -1)));
                lua_settop(L, top);
                return Match::Error;
            }
            if (lua_isnil(L, top + 1)) {
                lua_settop(L, top);
                continue;
            }
            // find returns start, end and captures: with four values above top, two are captures.
            captures = lua_gettop(L) - top - 2; // after the start and the end
        }
        lua_createtable(L, captures + 2, 0);
        int n = 0;
        // The table holds the line and then the captures; with several it starts with the
        // alternative's number.
        if (several) {
            lua_pushinteger(L, lua_Integer(i + 1));
            lua_rawseti(L, -2, ++n);
        }
        lua_pushlstring(L, line.constData(), size_t(line.size()));
        lua_rawseti(L, -2, ++n);
        for (int c = 0; c < captures; ++c) {
            // top + 1 and top + 2 are the start and end positions, so the captures begin at top +
            // 3.
            lua_pushvalue(L, top + 3 + c);
            lua_rawseti(L, -2, ++n);
        }
        lua_rawseti(L, LUA_REGISTRYINDEX, resultRef_);
        lua_settop(L, top);
        return Match::Yes;
    }
    return Match::No;
}

void ScriptEngine::wake(Woken why, const QString &message)
{
    // Otherwise the old time-out could fire into the script's next wait.
    timer_->stop();
    woken_ = why;
    wokenMessage_ = message;
    if (!inResume_)
        resume(0);
}

void ScriptEngine::armTimer(int ms) { timer_->start(ms < 0 ? 0 : ms); }

void ScriptEngine::timerTick()
{
    // Expect and sleep share one timer, and the kind of wait tells what its end means. In other
    // waits a tick does nothing.
    if (wait_.kind == WaitKind::Expect)
        wake(Woken::TimedOut);
    else if (wait_.kind == WaitKind::Sleep)
        wake(Woken::Slept);
}

void ScriptEngine::portLost(const QString &why)
{
    if (!running())
        return;
    // Kept even when nothing is woken, so that a loss while the script runs is not forgotten.
    lostPort_ = why;
    if (!inResume_ && wait_.kind != WaitKind::None)
        wake(Woken::Lost, why);
}

// --- Steps ----------------------------------------------------------------------

int ScriptEngine::beginStep(const QString &name)
{
    ScriptStep step;
    step.name = name;
    step.state = ScriptStep::State::Running;
    step.startMs = now();
    results_.steps.push_back(step);
    // The stack holds indexes and not pointers, because results_.steps may move its elements as it
    // grows.
    const int index = int(results_.steps.size()) - 1;
    stepStack_.push_back(index);
    note(TranscriptEntry::Kind::Note, "step " + name.toUtf8());
    emit stepStarted(index);
    return index;
}

void ScriptEngine::endStep(bool passed)
{
    if (stepStack_.empty())
        return;
    const int index = stepStack_.back();
    stepStack_.pop_back();
    ScriptStep &step = results_.steps[size_t(index)];
    step.elapsedMs = now() - step.startMs;
    // A failure already recorded in the step is not undone by passed.
    if (passed && step.state != ScriptStep::State::Failed) {
        step.state = ScriptStep::State::Passed;
    } else if (step.state != ScriptStep::State::Failed) {
        step.state = ScriptStep::State::Failed;
        // Only a step that ends unpassed without a recorded reason gets this general text.
        step.message = QStringLiteral("%1: failed").arg(results_.file);
        step.lastLines = history_.last();
    }
    note(TranscriptEntry::Kind::Note,
         "step " + step.name.toUtf8() + ": " + ScriptResults::stateText(step.state).toUtf8());
    emit stepEnded(index);
}

void ScriptEngine::failStep(const QString &message, const QString &pattern, int timeoutMs)
{
    ScriptStep *step = nullptr;
    bool whole = false;
    // Outside a step the failure gets an entry of its own, named after the script. It never goes
    // on the stack, so endStep will not see it; its time and its stepEnded signal are given below.
    if (stepStack_.empty()) {
        ScriptStep s;
        s.name = results_.file;
        s.startMs = startMs_;
        results_.steps.push_back(s);
        step = &results_.steps.back();
        whole = true;
    } else {
        step = &results_.steps[size_t(stepStack_.back())];
    }
    if (step->state == ScriptStep::State::Failed)
        return; // the first reason stays
    step->state = ScriptStep::State::Failed;
    step->message = message;
    step->pattern = pattern;
    step->timeoutMs = timeoutMs;
    step->lastLines = history_.last();
    note(TranscriptEntry::Kind::Note, "failed: " + message.toUtf8());
    if (whole) {
        step->elapsedMs = now() - startMs_;
        emit stepEnded(int(results_.steps.size()) - 1);
    }
}

void ScriptEngine::note(TranscriptEntry::Kind kind, const QByteArray &text)
{
    // A long run keeps the start of its transcript and says where it ends.
    if (results_.transcript.size() > kMaxTranscript)
        return;
    // Entry 200001 is the closing note. It takes the size past the limit, so later calls return at
    // the test above.
    if (results_.transcript.size() == kMaxTranscript)
        results_.transcript.push_back(
            {now() - startMs_, TranscriptEntry::Kind::Note, "transcript ends here: " + QByteArray::number(qulonglong(kMaxTranscript)) + " entries"});
    else
        results_.transcript.push_back({now() - startMs_, kind, text});
}
