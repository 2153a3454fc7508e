// SPDX-License-Identifier: MIT
// The script's calls on the port and its jobs, its steps, the runaway watch
// and the installation of the vocabulary.
#include "script/ScriptVocabulary.h"

#include <climits>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "script/ScriptEngine.h"
#include "script/ScriptPort.h"
#include "wire/ProgramLines.h"

using scriptsandbox::ErrorKind;

namespace {

// The biggest file upload() and send_file() read (they are read whole).
constexpr qint64 kMaxFileBytes = 16 << 20;
// How often the runaway watch looks at the clock, in Lua instructions.
constexpr int kRunawayCount = 10000;

// The five values come in through "..." and stay locals, so a script that redefines pcall, error
// or type does not change step(). begin_ runs outside pcall_: an error it raises leaves step() at
// once and end_ does not run. Level 2 blames the caller of step(); level 0 adds no position to the
// error passed on.
const char kStepPrelude[] = R"(
local begin_, end_, pcall_, error_, type_ = ...
function step(name, fn)
  if type_(name) ~= "string" or type_(fn) ~= "function" then
    error_("step(name, fn) takes a name and a function", 2)
  end
  begin_(name)
  local ok, err = pcall_(fn)
  if end_(ok, err) then error_(err, 0) end
end
)";

// Takes what Lua can turn into an integer without loss: 9600, 9600.0 and "9600" give 9600, while
// 9600.5 and nil return false and leave 0 in *out.
bool integerAt(lua_State *L, int index, lua_Integer *out)
{
    int ok = 0;
    *out = lua_tointegerx(L, index, &ok);
    return ok != 0;
}

} // namespace

ScriptVocabulary::Then ScriptVocabulary::open(lua_State *L)
{
    if (!lua_istable(L, 1))
        return error(L, QStringLiteral("open{port=..., baud=...} takes a table"));
    lua_getfield(L, 1, "port");
    lua_getfield(L, 1, "baud");
    lua_Integer baud = 0;
    // baud is at -1 and port at -2. A missing baud stays 0, which tells the port to keep its rate,
    // but a written baud=0 is refused. INT_MAX is the bound because the value is narrowed to int
    // below.
    if (!lua_isnil(L, -1) && (!integerAt(L, -1, &baud) || baud <= 0 || baud > INT_MAX))
        return error(L, QStringLiteral("open: baud= takes a positive whole number"));
    if (lua_type(L, -2) != LUA_TSTRING)
        return error(L, QStringLiteral("open: port= takes the path or name of a port"));
    const QString port = QString::fromUtf8(lua_tostring(L, -2));
    lua_pop(L, 2);
    ScriptEngine &e = engine(L);
    const QString failure = e.port_.open(port, int(baud));
    if (!failure.isEmpty()) {
        const QString message = QStringLiteral("%1: cannot open %2: %3").arg(where(L), port, failure);
        e.failStep(message);
        lua_pushstring(L, message.toUtf8().constData());
        return {Act::Port, 0, nullptr};
    }
    e.lostPort_.clear();
    e.history_.skipAll();
    e.note(TranscriptEntry::Kind::Note, "open " + port.toUtf8());
    return {Act::Return, 0, nullptr};
}

ScriptVocabulary::Then ScriptVocabulary::close(lua_State *L)
{
    ScriptEngine &e = engine(L);
    const QString failure = e.port_.close();
    if (!failure.isEmpty())
        return fail(L, QStringLiteral("%1: close: %2").arg(where(L), failure));
    e.note(TranscriptEntry::Kind::Note, "close");
    return {Act::Return, 0, nullptr};
}

ScriptVocabulary::Then ScriptVocabulary::baud(lua_State *L)
{
    lua_Integer rate = 0;
    if (!integerAt(L, 1, &rate) || rate <= 0 || rate > INT_MAX)
        return error(L, QStringLiteral("baud(n) takes a positive whole number"));
    // The argument is checked before pending(L), and anything but Return from it goes back before
    // the port is touched.
    const Then first = pending(L);
    if (first.act != Act::Return)
        return first;
    const QString failure = engine(L).port_.setBaud(int(rate));
    if (!failure.isEmpty())
        return fail(L, QStringLiteral("%1: baud(%2): %3").arg(where(L)).arg(rate).arg(failure));
    return {Act::Return, 0, nullptr};
}

ScriptVocabulary::Then ScriptVocabulary::dtr(lua_State *L)
{
    // Lua's truth counts here: dtr(0) switches the line on, while dtr(false), dtr(nil) and dtr()
    // switch it off.
    const bool on = lua_toboolean(L, 1);
    const QString failure = engine(L).port_.setDtr(on);
    if (!failure.isEmpty())
        return fail(L, QStringLiteral("%1: dtr: %2").arg(where(L), failure));
    return {Act::Return, 0, nullptr};
}

ScriptVocabulary::Then ScriptVocabulary::rts(lua_State *L)
{
    const bool on = lua_toboolean(L, 1);
    const QString failure = engine(L).port_.setRts(on);
    if (!failure.isEmpty())
        return fail(L, QStringLiteral("%1: rts: %2").arg(where(L), failure));
    return {Act::Return, 0, nullptr};
}

ScriptVocabulary::Then ScriptVocabulary::brk(lua_State *L)
{
    lua_Integer ms = 250;
    if (!lua_isnoneornil(L, 1) && (!integerAt(L, 1, &ms) || ms < 0 || ms > INT_MAX))
        return error(L, QStringLiteral("brk([ms]) takes a number of milliseconds"));
    const Then first = pending(L);
    if (first.act != Act::Return)
        return first;
    ScriptEngine &e = engine(L);
    const QString failure = e.port_.setBreak(true);
    if (!failure.isEmpty())
        return fail(L, QStringLiteral("%1: brk: %2").arg(where(L), failure));
    // Set only once the break is on, so a refused one leaves no mark. sleepDone finishes the call
    // after the yield.
    e.breakOn_ = true;
    e.wait_ = {};
    e.wait_.kind = ScriptEngine::WaitKind::Sleep;
    e.armTimer(int(ms));
    return {Act::Yield, 0, &resumed<sleepDone>};
}

ScriptVocabulary::Then ScriptVocabulary::upload(lua_State *L) { return startSend(L, true); }
ScriptVocabulary::Then ScriptVocabulary::sendFile(lua_State *L) { return startSend(L, false); }

ScriptVocabulary::Then ScriptVocabulary::startSend(lua_State *L, bool program)
{
    const char *const name = program ? "upload" : "send_file";
    if (lua_type(L, 1) != LUA_TSTRING)
        return error(L, QStringLiteral("%1(path) takes the path of a file").arg(QLatin1String(name)));
    const Then first = pending(L);
    if (first.act != Act::Return)
        return first;
    ScriptEngine &e = engine(L);
    const QString given = QString::fromUtf8(lua_tostring(L, 1));
    // A relative path counts from the engine's dir_, not from the process's working directory:
    // with dir_ "/t", "a.txt" becomes "/t/a.txt". An absolute path stays as given.
    const QString path = QDir(e.dir_).absoluteFilePath(given);
    const QFileInfo info(path);
    // The open is tried last, so file.errorString() is used only when that open failed. A file of
    // exactly 16777216 bytes still passes.
    QFile file(path);
    // A FIFO or a device would wait on the event loop: only plain files.
    if (!info.isFile() || info.size() > kMaxFileBytes || !file.open(QIODevice::ReadOnly))
        return fail(L, QStringLiteral("%1: %2(\"%3\"): %4")
                           .arg(where(L), QLatin1String(name), given,
                                !info.isFile()                ? QStringLiteral("no such file")
                                : info.size() > kMaxFileBytes ? QStringLiteral("larger than 16 MiB")
                                                              : file.errorString()));
    const QByteArray bytes = file.readAll();
    // Must be set before the port is called, since done may run inside that call and would be
    // ignored while sendRunning_ is false. Clearing the reason keeps an earlier send's failure out
    // of this one.
    e.sendRunning_ = true;
    e.sendFailure_.clear();
    // done holds this plain pointer, so the engine must outlive the send. It stores the result
    // first and wakes the engine only if the script already waits for the send.
    ScriptEngine *engine = &e;
    auto done = [engine](const QString &failure) {
        if (!engine->sendRunning_)
            return;
        engine->sendRunning_ = false;
        engine->sendFailure_ = failure;
        if (engine->wait_.kind == ScriptEngine::WaitKind::Send)
            engine->wake(ScriptEngine::Woken::SendDone);
    };
    e.note(TranscriptEntry::Kind::Sent, QByteArray("[") + name + " " + info.fileName().toUtf8() + "]");
    if (program)
        e.port_.upload(ProgramLines::split(ProgramLines::fromFile(bytes)), info.fileName(), done);
    else
        e.port_.sendBytes(bytes, info.fileName(), done);
    // The wait carries the call's position and the file name to sendDone(); the name borrows the
    // pattern field.
    e.wait_ = {};
    e.wait_.where = where(L);
    e.wait_.alternatives.push_back({info.fileName().toUtf8(), true});
    // When done already ran inside the port call, nothing would wake the script later, so the
    // result is taken without a yield.
    if (!e.sendRunning_) // it ended at once
        return sendDone(L);
    e.wait_.kind = ScriptEngine::WaitKind::Send;
    return {Act::Yield, 0, &resumed<sendDone>};
}

ScriptVocabulary::Then ScriptVocabulary::sendDone(lua_State *L)
{
    ScriptEngine &e = engine(L);
    // Both are copied before woken(L), so the message does not depend on what that call does to
    // wait_. Its outcome, if not Return, goes ahead of the send's own failure.
    const QString at = e.wait_.where;
    const QString file = e.wait_.alternatives.empty() ? QString() : QString::fromUtf8(e.wait_.alternatives[0].pattern);
    const Then other = woken(L);
    if (other.act != Act::Return)
        return other;
    if (!e.sendFailure_.isEmpty())
        return fail(L, QStringLiteral("%1: sending %2 failed: %3").arg(at, file, e.sendFailure_));
    return {Act::Return, 0, nullptr};
}

// --- Steps ----------------------------------------------------------------------

ScriptVocabulary::Then ScriptVocabulary::stepBegin(lua_State *L)
{
    // Checked before the step begins, so an outcome already pending does not open a new step.
    const Then first = pending(L);
    if (first.act != Act::Return)
        return first;
    engine(L).beginStep(QString::fromUtf8(lua_tostring(L, 1)));
    return {Act::Return, 0, nullptr};
}

// (ok, err) of the step's function: true when the error must go on (a
// script error, a lost port), false when the step has taken it.
ScriptVocabulary::Then ScriptVocabulary::stepEnd(lua_State *L)
{
    ScriptEngine &e = engine(L);
    bool goesOn = false;
    if (lua_toboolean(L, 1)) {
        e.endStep(true);
    } else {
        // A plain Lua error such as "t.lua:3: oops" is recorded here and goes on. A raised value
        // is not recorded again: runaway(), for one, calls failStep() before it raises. Kind
        // Failure ends with the step, Port and Stopped go on. Running out of memory is recorded
        // with the limit in MiB and ends with the step too.
        ErrorKind kind = ErrorKind::Failure;
        const bool ours = scriptsandbox::kindOf(L, 2, &kind);
        const QString message = QString::fromUtf8(scriptsandbox::messageOf(L, 2));
        if (!ours && message == QLatin1String("not enough memory"))
            e.failStep(QStringLiteral("%1: the script needs more than %2 MiB")
                           .arg(e.results_.file)
                           .arg(ScriptEngine::kMemoryLimit >> 20));
        else if (!ours)
            e.failStep(message);
        goesOn = !(ours && kind == ErrorKind::Failure) && message != QLatin1String("not enough memory");
        e.endStep(false);
    }
    lua_pushboolean(L, goesOn);
    return {Act::Return, 1, nullptr};
}

// --- The runaway watch and the installation ------------------------------------

void ScriptVocabulary::runaway(lua_State *L, lua_Debug *ar)
{
    ScriptEngine &e = engine(L);
    // Spaces out the event handling, which would otherwise run at every hook. A handler run here
    // may ask for a stop, and the test below then sees it in the same call.
    if (e.eventsWhileRunning_ && e.now() - e.eventsMs_ >= ScriptEngine::kEventsMs) {
        // Reception waits: a line handed in now would only join the history.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        e.eventsMs_ = e.now();
    }
    if (e.stopAsked_) {
        e.stopAsked_ = false;
        {
            // The inner block ends the QString's life before raise(), which leaves by lua_error
            // and may skip destructors. Lua keeps its own copy of the text on the stack.
            const QString why = e.stopWhy_;
            e.failStep(why);
            lua_pushstring(L, why.toUtf8().constData());
        }
        scriptsandbox::raise(L, ErrorKind::Stopped, lua_tostring(L, -1));
    }
    if (e.now() - e.resumedMs_ <= ScriptEngine::kRunawayMs)
        return;
    // Starts a new allowance: a step can catch this failure, and without the reset the next hook
    // would fail the code after it at once.
    e.resumedMs_ = e.now();
    lua_getinfo(L, "Sl", ar);
    {
        const QString message = QStringLiteral("%1:%2: the script ran for more than %3 ms without waiting")
                                    .arg(QString::fromUtf8(ar->short_src))
                                    .arg(ar->currentline)
                                    .arg(ScriptEngine::kRunawayMs);
        e.failStep(message);
        lua_pushstring(L, message.toUtf8().constData());
    }
    scriptsandbox::raise(L, ErrorKind::Failure, lua_tostring(L, -1));
}

void ScriptVocabulary::watchRunaway(lua_State *co) { lua_sethook(co, &runaway, LUA_MASKCOUNT, kRunawayCount); }

void ScriptVocabulary::install(lua_State *L)
{
    // Replaces Lua's own print as well. The base library must be open already, because pcall,
    // error and type are fetched from the globals below.
    const luaL_Reg functions[] = {
        {"send", &call<send>},       {"write", &call<write>},   {"expect", &call<expect>},
        {"timeout", &call<timeout>}, {"fail_on", &call<failOn>}, {"check", &call<check>},
        {"log", &call<log>},         {"print", &call<print>},   {"sleep", &call<sleep>},
        {"open", &call<open>},       {"close", &call<close>},   {"baud", &call<baud>},
        {"dtr", &call<dtr>},         {"rts", &call<rts>},       {"brk", &call<brk>},
        {"upload", &call<upload>},   {"send_file", &call<sendFile>}};
    for (const luaL_Reg &f : functions) {
        lua_pushcfunction(L, f.func);
        lua_setglobal(L, f.name);
    }
    luaL_loadbufferx(L, kStepPrelude, sizeof kStepPrelude - 1, "=step", "t");
    // Pushed in the order of the prelude's locals. stepBegin and stepEnd get no global name here,
    // so a script reaches them through step().
    lua_pushcfunction(L, &call<stepBegin>);
    lua_pushcfunction(L, &call<stepEnd>);
    lua_getglobal(L, "pcall");
    lua_getglobal(L, "error");
    lua_getglobal(L, "type");
    lua_call(L, 5, 0);
}
