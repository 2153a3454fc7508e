// SPDX-License-Identifier: MIT
#pragma once
// A Lua state with only what a test script needs: the base functions
// without file access (dofile, loadfile; load takes text only), string
// (without dump), table, math, utf8, and of os only time, clock and date. No
// io, no require, no coroutine library (a script's waits are the engine's).
// Its memory is counted in *used and bounded by limit: an allocation beyond
// it fails as the script's "not enough memory".

#include <cstddef>

struct lua_State;

namespace scriptsandbox {

struct Memory {
    size_t used = 0;
    size_t limit = 0;
};

// nullptr when even the state itself could not be made.
lua_State *open(Memory *memory);

// The error value of a failure that a step may catch, of a lost port, of a
// stop: a table {kind = ..., message = ...}.
enum class ErrorKind { Failure, Port, Stopped };
[[noreturn]] void raise(lua_State *L, ErrorKind kind, const char *message);
// For an error value: its kind, or false when it is a plain error (a string
// of Lua's own: a script error).
bool kindOf(lua_State *L, int index, ErrorKind *kind);
// The message of an error value at index (a kind's message or the string).
const char *messageOf(lua_State *L, int index);

} // namespace scriptsandbox
