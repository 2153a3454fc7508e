// SPDX-License-Identifier: MIT
#include "script/ScriptSandbox.h"

#include <cstdlib>
#include <cstring>
#include <lua.hpp>

namespace scriptsandbox {

namespace {

void *allocate(void *ud, void *ptr, size_t osize, size_t nsize)
{
    auto *memory = static_cast<Memory *>(ud);
    const size_t old = ptr ? osize : 0; // without a block, osize tells its type
    if (nsize == 0) {
        std::free(ptr);
        memory->used -= old;
        return nullptr;
    }
    // Only growth is refused here, and the old block stays valid. With used 900, limit 1000, old
    // 100 and nsize 250 the new total would be 1050, so the result is nullptr; nsize 200 gives
    // exactly 1000 and passes.
    if (nsize > old && memory->used - old + nsize > memory->limit)
        return nullptr;
    void *block = std::realloc(ptr, nsize);
    // A failed realloc leaves the old block alive, so used must stay as it was.
    if (block)
        memory->used = memory->used - old + nsize;
    return block;
}

// load(text [, name [, mode [, env]]]) with the mode always "t".
int loadText(lua_State *L)
{
    size_t n = 0;
    const char *text = luaL_checklstring(L, 1, &n);
    const char *name = luaL_optstring(L, 2, "=(load)");
    // lua_isnone tells a missing argument from nil: an env passed as nil is set, a missing one
    // leaves the globals in place.
    const bool env = !lua_isnone(L, 4);
    if (luaL_loadbufferx(L, text, n, name, "t") != LUA_OK) {
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (env) {
        lua_pushvalue(L, 4);
        // Upvalue 1 of a loaded chunk is its _ENV. lua_setupvalue pops the value only when it
        // succeeds.
        if (!lua_setupvalue(L, -2, 1))
            lua_pop(L, 1);
    }
    return 1;
}

int failureText(lua_State *L)
{
    lua_getfield(L, 1, "message");
    return 1;
}

void keepOnly(lua_State *L, const char *library, std::initializer_list<const char *> names)
{
    lua_getglobal(L, library);
    lua_newtable(L);
    for (const char *name : names) {
        lua_getfield(L, -2, name);
        lua_setfield(L, -2, name);
    }
    lua_setglobal(L, library);
    lua_pop(L, 1);
}

// Same order as ErrorKind, since raise() indexes it by kind and kindOf() casts the index back.
const char *const kKinds[] = {"failure", "port", "stopped"};

} // namespace

lua_State *open(Memory *memory)
{
    lua_State *L = lua_newstate(allocate, memory);
    if (!L)
        return nullptr;
    const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},     {LUA_STRLIBNAME, luaopen_string},
                                  {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
                                  {LUA_UTF8LIBNAME, luaopen_utf8}, {LUA_OSLIBNAME, luaopen_os}};
    for (const luaL_Reg &lib : libraries) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    keepOnly(L, LUA_OSLIBNAME, {"time", "clock", "date"});
    for (const char *name : {"dofile", "loadfile"}) {
        lua_pushnil(L);
        lua_setglobal(L, name);
    }
    lua_pushcfunction(L, loadText);
    lua_setglobal(L, "load");
    // dump is removed from the table itself, because the metatable of strings points at this same
    // table; with only the global replaced, s:dump() would still be found.
    lua_getglobal(L, LUA_STRLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "dump");
    lua_pop(L, 1);
    // What package and require would reach is not there: the loaded table
    // holds only the libraries above.
    lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
    // keepOnly() swapped only the global; this entry still holds the full os table.
    lua_pushnil(L);
    lua_setfield(L, -2, LUA_OSLIBNAME);
    lua_pop(L, 1);
    // The metatable of the failure values.
    luaL_newmetatable(L, "kestrel.failure");
    lua_pushcfunction(L, failureText);
    lua_setfield(L, -2, "__tostring");
    lua_pop(L, 1);
    return L;
}

void raise(lua_State *L, ErrorKind kind, const char *message)
{
    // Leaves by lua_error, which may jump past C++ destructors, so a caller must first end the
    // life of objects that need one.
    lua_createtable(L, 0, 2);
    lua_pushstring(L, kKinds[int(kind)]);
    lua_setfield(L, -2, "kind");
    lua_pushstring(L, message);
    lua_setfield(L, -2, "message");
    luaL_setmetatable(L, "kestrel.failure");
    lua_error(L);
    std::abort(); // lua_error does not return
}

bool kindOf(lua_State *L, int index, ErrorKind *kind)
{
    // Made absolute because the pushes below would shift a negative index.
    index = lua_absindex(L, index);
    if (!lua_istable(L, index) || !lua_getmetatable(L, index))
        return false;
    luaL_getmetatable(L, "kestrel.failure");
    // The identity of the metatable decides, so a script's own table with a kind field counts as a
    // plain error. *kind is written only when true is returned.
    const bool ours = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    if (!ours)
        return false;
    lua_getfield(L, index, "kind");
    const char *name = lua_tostring(L, -1);
    bool found = false;
    for (int i = 0; name && i < 3; ++i)
        if (std::strcmp(name, kKinds[i]) == 0) {
            *kind = ErrorKind(i);
            found = true;
        }
    lua_pop(L, 1);
    return found;
}

const char *messageOf(lua_State *L, int index)
{
    index = lua_absindex(L, index);
    ErrorKind kind;
    if (kindOf(L, index, &kind)) {
        lua_getfield(L, index, "message");
        const char *text = lua_tostring(L, -1);
        lua_pop(L, 1); // the string stays in the table
        return text ? text : "";
    }
    // The result is null for a value that is neither string nor number, as after error({}) or
    // error(nil).
    const char *text = lua_tostring(L, index);
    return text ? text : "(error without a message)";
}

} // namespace scriptsandbox
