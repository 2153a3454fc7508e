// SPDX-License-Identifier: MIT
#include "script/ScriptVocabulary.h"

#include <climits>

#include "script/LuaPatterns.h"
#include "script/ScriptEngine.h"
#include "script/ScriptPort.h"

using scriptsandbox::ErrorKind;

namespace {

// Takes a Lua number as well as a string, so send(5) works like send("5"). On false *out is left
// as it was, and callers put their own default there or raise.
bool stringAt(lua_State *L, int index, QByteArray *out)
{
    if (lua_type(L, index) != LUA_TSTRING && lua_type(L, index) != LUA_TNUMBER)
        return false;
    size_t n = 0;
    // The length is taken along, so a zero byte inside the script's string does not cut it short.
    const char *text = lua_tolstring(L, index, &n);
    *out = QByteArray(text, qsizetype(n));
    return true;
}

// Lua's own conversion decides: 250, 250.0 and "250" pass, while 2.5 and "abc" do not. Range is
// not checked here, so each caller tests for negative or too large values itself.
bool integerAt(lua_State *L, int index, lua_Integer *out)
{
    int ok = 0;
    *out = lua_tointegerx(L, index, &ok);
    return ok != 0;
}

QString quoted(const QByteArray &text) { return QLatin1Char('"') + QString::fromLatin1(text) + QLatin1Char('"'); }

} // namespace

// The one place where a finished body turns into a yield or a raised error. It takes only plain
// values, because lua_yieldk() and the raising calls leave by longjmp and would skip destructors.
// For Fail, Port and Error the message must be on top of the stack.
int ScriptVocabulary::act(lua_State *L, Then then)
{
    switch (then.act) {
    case Act::Return: return then.values;
    // Yields no values. When the engine resumes the coroutine, Lua goes on in then.k and not after
    // this line.
    case Act::Yield: return lua_yieldk(L, 0, 0, then.k);
    case Act::Fail: scriptsandbox::raise(L, ErrorKind::Failure, lua_tostring(L, -1));
    case Act::Port: scriptsandbox::raise(L, ErrorKind::Port, lua_tostring(L, -1));
    case Act::Error: return lua_error(L);
    }
    return 0;
}

// The engine's pointer sits in the state's extra space. Lua starts a new coroutine's extra space
// as a copy of the main thread's, so the lookup also works from the script's coroutine.
ScriptEngine &ScriptVocabulary::engine(lua_State *L) { return **static_cast<ScriptEngine **>(lua_getextraspace(L)); }

// Level 1 is the function that called the running C function, so this names the script's own line.
// Lua gives "a.lua:12: ", which becomes "a.lua:12" after trimming and dropping the colon. Without
// line information the text is empty and the results' file stands in. The stack is left as it was
// found.
QString ScriptVocabulary::where(lua_State *L)
{
    luaL_where(L, 1);
    QString at = QString::fromUtf8(lua_tostring(L, -1)).trimmed();
    lua_pop(L, 1);
    if (at.endsWith(QLatin1Char(':')))
        at.chop(1);
    return at.isEmpty() ? engine(L).results_.file : at;
}

// Records the failure in the engine's step first, then leaves the same message on the stack for
// act() to raise. The caller must return the result at once, with nothing pushed on top.
ScriptVocabulary::Then ScriptVocabulary::fail(lua_State *L, const QString &message, const QString &pattern, int timeoutMs)
{
    engine(L).failStep(message, pattern, timeoutMs);
    lua_pushstring(L, message.toUtf8().constData());
    return {Act::Fail, 0, nullptr};
}

// For mistakes in the script itself, such as a wrong argument. Unlike fail() it records nothing in
// the step, and it puts the script's position in front on its own.
ScriptVocabulary::Then ScriptVocabulary::error(lua_State *L, const QString &message)
{
    lua_pushstring(L, (where(L) + QStringLiteral(": ") + message).toUtf8().constData());
    return {Act::Error, 0, nullptr};
}

// Called before a function acts, so that trouble which came between two calls is raised at the
// next one. A lost port goes first and stays set, so later calls meet it again.
ScriptVocabulary::Then ScriptVocabulary::pending(lua_State *L)
{
    ScriptEngine &e = engine(L);
    if (!e.lostPort_.isEmpty()) {
        const QString message = QStringLiteral("%1: the port was lost: %2").arg(where(L), e.lostPort_);
        e.failStep(message);
        lua_pushstring(L, message.toUtf8().constData());
        return {Act::Port, 0, nullptr};
    }
    if (!e.pendingFailure_.isEmpty()) {
        // Taken out and cleared, so one failure is raised once. A script that catches it can go
        // on.
        const QString why = e.pendingFailure_;
        e.pendingFailure_.clear();
        return fail(L, QStringLiteral("%1: %2").arg(where(L), why));
    }
    return {Act::Return, 0, nullptr};
}

// Common start of the continuations: takes the reason the wait ended, resets the wait and stops
// what the wait was covering. Since it clears woken_, a caller that needs the reason must copy it
// beforehand.
ScriptVocabulary::Then ScriptVocabulary::woken(lua_State *L)
{
    ScriptEngine &e = engine(L);
    const ScriptEngine::Woken why = e.woken_;
    const QString message = e.wokenMessage_;
    e.woken_ = ScriptEngine::Woken::None;
    e.wait_.kind = ScriptEngine::WaitKind::None;
    if (e.sendRunning_ && why != ScriptEngine::Woken::SendDone) { // nothing half-sent goes on unseen
        e.sendRunning_ = false;
        e.note(TranscriptEntry::Kind::Note, "send " + e.port_.cancelSend().toUtf8());
    }
    // A break cut short is switched off here. One that ran its full time is left to sleepDone(),
    // which also reports a failure to switch it off.
    if (e.breakOn_ && why != ScriptEngine::Woken::Slept) {
        e.breakOn_ = false;
        e.port_.setBreak(false);
    }
    switch (why) {
    case ScriptEngine::Woken::FailOn: return fail(L, QStringLiteral("%1: %2").arg(where(L), message));
    case ScriptEngine::Woken::Lost: return pending(L);
    case ScriptEngine::Woken::Error: return error(L, message);
    // A match, a finished sleep or send and a time-out all come through here as Return; the
    // continuation tells them apart.
    default: return {Act::Return, 0, nullptr};
    }
}

// --- The vocabulary -------------------------------------------------------------

ScriptVocabulary::Then ScriptVocabulary::send(lua_State *L)
{
    QByteArray text;
    if (!stringAt(L, 1, &text))
        return error(L, QStringLiteral("send(text) takes a string"));
    // A failure already waiting is raised before anything goes out to the port.
    const Then first = pending(L);
    if (first.act != Act::Return)
        return first;
    ScriptEngine &e = engine(L);
    const QString failure = e.port_.sendLine(text);
    if (!failure.isEmpty())
        return fail(L, QStringLiteral("%1: send(%2): %3").arg(where(L), quoted(text), failure));
    e.note(TranscriptEntry::Kind::Sent, text);
    return {Act::Return, 0, nullptr};
}

// Unlike send(), hands the bytes to the port's write() and not to sendLine().
ScriptVocabulary::Then ScriptVocabulary::write(lua_State *L)
{
    QByteArray bytes;
    if (!stringAt(L, 1, &bytes))
        return error(L, QStringLiteral("write(bytes) takes a string"));
    const Then first = pending(L);
    if (first.act != Act::Return)
        return first;
    ScriptEngine &e = engine(L);
    const QString failure = e.port_.write(bytes);
    if (!failure.isEmpty())
        return fail(L, QStringLiteral("%1: write: %2").arg(where(L), failure));
    // Control and non-ASCII bytes are shown percent-encoded, and "%" itself is too, so the note
    // stays unambiguous. "a" and a line feed give "[2 bytes] a%0A".
    e.note(TranscriptEntry::Kind::Sent, "[" + QByteArray::number(bytes.size()) + " bytes] " + bytes.toPercentEncoding(" !\"#$&'()*+,-./:;<=>?@[\\]^_`{|}~"));
    return {Act::Return, 0, nullptr};
}

// Looks through the lines already in the history first and waits only when none of them matches.
// Mistakes in the arguments are raised before a pending failure, a bad pattern after it.
ScriptVocabulary::Then ScriptVocabulary::expect(lua_State *L)
{
    ScriptEngine &e = engine(L);
    ScriptEngine::Wait wait;
    wait.timeoutMs = e.timeoutMs_;
    lua_Integer ms = 0;
    // In the table form the same table holds patterns and options, as in expect{"a", "b", ms=500}.
    // Otherwise the options may come as a table in second place.
    const int options = lua_istable(L, 1) ? 1 : lua_istable(L, 2) ? 2 : 0;
    bool plain = false;
    if (options) {
        lua_getfield(L, options, "plain");
        plain = lua_toboolean(L, -1);
        lua_getfield(L, options, "ms");
        const bool hasMs = !lua_isnil(L, -1);
        if (hasMs && (!integerAt(L, -1, &ms) || ms < 0))
            return error(L, QStringLiteral("expect: ms= takes a number of milliseconds"));
        if (hasMs)
            wait.timeoutMs = int(ms);
        // Removes both option fields, so the arguments are on top again.
        lua_pop(L, 2);
    }
    if (lua_istable(L, 1)) {
        wait.several = true;
        const lua_Integer n = lua_Integer(lua_rawlen(L, 1));
        for (lua_Integer i = 1; i <= n; ++i) {
            ScriptEngine::Alternative alt;
            alt.plain = plain;
            lua_rawgeti(L, 1, i);
            const bool ok = stringAt(L, -1, &alt.pattern);
            lua_pop(L, 1);
            if (!ok)
                return error(L, QStringLiteral("expect{...}: alternative %1 is not a string").arg(i));
            wait.alternatives.push_back(alt);
        }
    } else {
        ScriptEngine::Alternative alt;
        alt.plain = plain;
        if (!stringAt(L, 1, &alt.pattern))
            return error(L, QStringLiteral("expect(pattern [, ms]) takes a string or a table of them"));
        if (lua_type(L, 2) == LUA_TNUMBER) {
            if (!integerAt(L, 2, &ms) || ms < 0)
                return error(L, QStringLiteral("expect: the time-out is a number of milliseconds"));
            wait.timeoutMs = int(ms);
        }
        wait.alternatives.push_back(alt);
    }
    if (wait.alternatives.empty())
        return error(L, QStringLiteral("expect{...} without a pattern"));
    const Then first = pending(L);
    if (first.act != Act::Return)
        return first;
    // A bad pattern is found now, not when the first line comes.
    for (const ScriptEngine::Alternative &alt : wait.alternatives)
        if (const QString why = alt.plain ? QString() : luapatterns::problem(alt.pattern); !why.isEmpty())
            return error(L, QStringLiteral("bad pattern %1: %2").arg(quoted(alt.pattern), why));
    QString bad;
    // Kept with the wait, because the time-out message is built later, in expectDone().
    wait.where = where(L);
    // Output can arrive before the script gets to its expect, so the held lines are tried in
    // order, oldest index first.
    for (qint64 n = e.history_.from(); n < e.history_.end(); ++n) {
        const ScriptEngine::Match m = e.match(L, wait.alternatives, wait.several, e.history_.at(n), &bad);
        if (m == ScriptEngine::Match::Error)
            return error(L, bad);
        if (m == ScriptEngine::Match::Yes) {
            // Tells the history which line was used up before its captures are returned.
            e.history_.matched(n);
            return pushMatch(L);
        }
    }
    wait.kind = ScriptEngine::WaitKind::Expect;
    e.wait_ = std::move(wait);
    // The local wait has been moved from, so the time-out is read from the engine's copy.
    e.armTimer(e.wait_.timeoutMs);
    return {Act::Yield, 0, &resumed<expectDone>};
}

// Spreads the result table over the stack as the call's return values.
ScriptVocabulary::Then ScriptVocabulary::pushMatch(lua_State *L)
{
    ScriptEngine &e = engine(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, e.resultRef_);
    const int n = int(lua_rawlen(L, -1));
    luaL_checkstack(L, n, "too many captures");
    // After each push the table lies one slot deeper. With n = 2 it is read at -1, then at -2, and
    // ends at -3, which is the -n - 1 removed below.
    for (int i = 1; i <= n; ++i)
        lua_rawgeti(L, -i, i);
    lua_remove(L, -n - 1);
    return {Act::Return, n, nullptr};
}

ScriptVocabulary::Then ScriptVocabulary::expectDone(lua_State *L)
{
    ScriptEngine &e = engine(L);
    // Both copies come before woken(), which resets the engine's reason and the kind of wait.
    const ScriptEngine::Wait wait = e.wait_;
    const ScriptEngine::Woken why = e.woken_;
    const Then other = woken(L);
    if (other.act != Act::Return)
        return other;
    if (why == ScriptEngine::Woken::Matched)
        return pushMatch(L);
    // Neither matched nor ended by something else, so the time ran out. The patterns are joined as
    // "a" or "b", and also go to the step's record with the time-out.
    QStringList patterns;
    for (const ScriptEngine::Alternative &alt : wait.alternatives)
        patterns << quoted(alt.pattern);
    const QString pattern = patterns.join(QStringLiteral(" or "));
    return fail(L, QStringLiteral("%1: timed out after %2 ms waiting for %3").arg(wait.where).arg(wait.timeoutMs).arg(pattern),
                pattern, wait.timeoutMs);
}

// Returns the former value, so a script can put it back: old = timeout(500), later timeout(old).
// The upper limit is there because the engine keeps an int.
ScriptVocabulary::Then ScriptVocabulary::timeout(lua_State *L)
{
    ScriptEngine &e = engine(L);
    lua_Integer ms = 0;
    if (!integerAt(L, 1, &ms) || ms < 0 || ms > INT_MAX)
        return error(L, QStringLiteral("timeout(ms) takes a number of milliseconds"));
    lua_pushinteger(L, e.timeoutMs_);
    e.timeoutMs_ = int(ms);
    return {Act::Return, 1, nullptr};
}

// Each call adds a pattern to those already set. Called with nil or nothing it clears them all.
ScriptVocabulary::Then ScriptVocabulary::failOn(lua_State *L)
{
    ScriptEngine &e = engine(L);
    if (lua_isnoneornil(L, 1)) {
        e.failOn_.clear();
        return {Act::Return, 0, nullptr};
    }
    ScriptEngine::Alternative alt;
    if (!stringAt(L, 1, &alt.pattern))
        return error(L, QStringLiteral("fail_on(pattern) takes a string (nil: none)"));
    if (lua_istable(L, 2)) {
        lua_getfield(L, 2, "plain");
        alt.plain = lua_toboolean(L, -1);
        lua_pop(L, 1);
    }
    // Checked at this call, so a bad pattern is reported here and not at some later line of
    // output.
    if (const QString why = alt.plain ? QString() : luapatterns::problem(alt.pattern); !why.isEmpty())
        return error(L, QStringLiteral("bad pattern %1: %2").arg(quoted(alt.pattern), why));
    e.failOn_.push_back(alt);
    return {Act::Return, 0, nullptr};
}

ScriptVocabulary::Then ScriptVocabulary::check(lua_State *L)
{
    luaL_checkany(L, 1); // before anything of C++ lives
    // Lua's truth rule applies: 0 and "" pass, only false and nil fail. A check that passes still
    // raises what is pending.
    if (lua_toboolean(L, 1))
        return pending(L);
    QByteArray text;
    if (!stringAt(L, 2, &text))
        text = "check";
    return fail(L, QStringLiteral("%1: check failed: %2").arg(where(L), QString::fromUtf8(text)));
}

ScriptVocabulary::Then ScriptVocabulary::log(lua_State *L)
{
    QByteArray text;
    // Other values are turned to text the way Lua's tostring does it, including a __tostring
    // metamethod.
    if (!stringAt(L, 1, &text))
        text = luaL_tolstring(L, 1, nullptr);
    ScriptEngine &e = engine(L);
    e.note(TranscriptEntry::Kind::Note, text);
    emit e.logged(QString::fromUtf8(text));
    return {Act::Return, 0, nullptr};
}

// Joins its arguments with tabs into one text and passes it to log() as argument 1, so print(1,
// "a") is a single note.
ScriptVocabulary::Then ScriptVocabulary::print(lua_State *L)
{
    const int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            luaL_addchar(&b, '\t');
        // The buffer may keep its own data on the stack, so each converted value must be added,
        // and thereby popped, before the next step.
        luaL_tolstring(L, i, nullptr);
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    lua_replace(L, 1);
    lua_settop(L, 1);
    return log(L);
}

ScriptVocabulary::Then ScriptVocabulary::sleep(lua_State *L)
{
    lua_Integer ms = 0;
    if (!integerAt(L, 1, &ms) || ms < 0 || ms > INT_MAX)
        return error(L, QStringLiteral("sleep(ms) takes a number of milliseconds"));
    const Then first = pending(L);
    if (first.act != Act::Return)
        return first;
    ScriptEngine &e = engine(L);
    // Clears what an earlier expect left in the wait before the new kind is set.
    e.wait_ = {};
    e.wait_.kind = ScriptEngine::WaitKind::Sleep;
    e.armTimer(int(ms));
    return {Act::Yield, 0, &resumed<sleepDone>};
}

ScriptVocabulary::Then ScriptVocabulary::sleepDone(lua_State *L)
{
    ScriptEngine &e = engine(L);
    const Then other = woken(L);
    if (other.act != Act::Return)
        return other;
    // woken() leaves the break on after a full sleep, so that it is ended here and a failure of
    // the port can still fail the step.
    if (e.breakOn_) {
        e.breakOn_ = false;
        const QString failure = e.port_.setBreak(false);
        if (!failure.isEmpty())
            return fail(L, QStringLiteral("%1: brk: %2").arg(where(L), failure));
    }
    return {Act::Return, 0, nullptr};
}
