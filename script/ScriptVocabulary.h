// SPDX-License-Identifier: MIT
#pragma once
// The functions a script calls (send, write, expect, timeout, fail_on, step,
// check, log, sleep, open, close, baud, dtr, rts, brk, upload, send_file),
// each a C function on the engine, and the runaway watch on the script's
// coroutine. The waits yield with a continuation that, when the engine
// resumes the script, returns what was waited for or raises the failure.

#include <QString>
#include <lua.hpp>

class ScriptEngine;

struct ScriptVocabulary {
    static void install(lua_State *L);
    static void watchRunaway(lua_State *co);

private:
    // What a call does when it returns to Lua: return values, yield (with
    // the continuation), or raise the message it left on the stack. Lua
    // unwinds with longjmp: C++ objects must be gone when that happens, so
    // each function does its work in a body that returns this, and the
    // unwinding happens after.
    enum class Act { Return, Yield, Fail, Port, Error };
    struct Then {
        Act act;
        int values;
        lua_KFunction k;
    };
    template <Then (*Body)(lua_State *)>
    static int call(lua_State *L);
    template <Then (*Body)(lua_State *)>
    static int resumed(lua_State *L, int status, lua_KContext ctx);
    static int act(lua_State *L, Then then);

    static ScriptEngine &engine(lua_State *L);
    static QString where(lua_State *L);
    static void runaway(lua_State *L, lua_Debug *ar);
    static Then fail(lua_State *L, const QString &message, const QString &pattern = {}, int timeoutMs = 0);
    static Then error(lua_State *L, const QString &message);
    // What ended a wait other than its own end (a fail_on line, a lost port,
    // a bad pattern), or what came meanwhile before a call; Act::Return when
    // nothing did.
    static Then pending(lua_State *L);
    static Then woken(lua_State *L);

    static Then send(lua_State *L);
    static Then write(lua_State *L);
    static Then expect(lua_State *L);
    static Then expectDone(lua_State *L);
    static Then pushMatch(lua_State *L);
    static Then timeout(lua_State *L);
    static Then failOn(lua_State *L);
    static Then check(lua_State *L);
    static Then log(lua_State *L);
    static Then print(lua_State *L);
    static Then sleep(lua_State *L);
    static Then sleepDone(lua_State *L);
    static Then open(lua_State *L);
    static Then close(lua_State *L);
    static Then baud(lua_State *L);
    static Then dtr(lua_State *L);
    static Then rts(lua_State *L);
    static Then brk(lua_State *L);
    static Then upload(lua_State *L);
    static Then sendFile(lua_State *L);
    static Then startSend(lua_State *L, bool program);
    static Then sendDone(lua_State *L);
    static Then stepBegin(lua_State *L);
    static Then stepEnd(lua_State *L);
};

template <ScriptVocabulary::Then (*Body)(lua_State *)>
int ScriptVocabulary::call(lua_State *L)
{
    return act(L, Body(L));
}

template <ScriptVocabulary::Then (*Body)(lua_State *)>
int ScriptVocabulary::resumed(lua_State *L, int, lua_KContext)
{
    return act(L, Body(L));
}
