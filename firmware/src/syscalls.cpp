// SPDX-License-Identifier: MIT
// The few system calls newlib and the C++ headers need on a chip without an
// operating system: the heap's end, an exit that restarts, allocation that
// restarts when memory runs out.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "Restart.h"

extern "C" {
extern char _heap_start, _heap_end;

// The heap grows from the end of the data up to the end of the RAM.
void *_sbrk(std::ptrdiff_t increment)
{
    static char *brk = &_heap_start;
    if (increment > &_heap_end - brk || increment < &_heap_start - brk) {
        errno = ENOMEM;
        return reinterpret_cast<void *>(-1);
    }
    char *old = brk;
    brk += increment;
    return old;
}

[[noreturn]] void _exit(int) { Restart::now(Restart::Reason::Fault); }
int _kill(int, int) { return -1; }
int _getpid() { return 1; }
[[noreturn]] void __cxa_pure_virtual() { Restart::now(Restart::Reason::Fault); }

// The firmware never ends: the destructors of statics need not be kept.
void *__dso_handle = nullptr;
int __cxa_atexit(void (*)(void *), void *, void *) { return 0; }
int __aeabi_atexit(void *, void (*)(void *), void *) { return 0; }
}

// What the C++ library's headers call where a container or a function
// object would throw: without exceptions the board restarts instead. (The
// library itself is not linked.)
namespace std {
void __throw_bad_alloc() { Restart::now(Restart::Reason::OutOfMemory); }
void __throw_bad_array_new_length() { Restart::now(Restart::Reason::OutOfMemory); }
void __throw_length_error(const char *) { Restart::now(Restart::Reason::OutOfMemory); }
void __throw_bad_function_call() { Restart::now(Restart::Reason::Fault); }
} // namespace std

namespace kestrel_qt {
void qBadAlloc() { Restart::now(Restart::Reason::OutOfMemory); }
} // namespace kestrel_qt

namespace {
void *allocate(std::size_t size)
{
    void *p = std::malloc(size ? size : 1);
    if (!p)
        Restart::now(Restart::Reason::OutOfMemory);
    return p;
}
} // namespace

void *operator new(std::size_t size) { return allocate(size); }
void *operator new[](std::size_t size) { return allocate(size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
