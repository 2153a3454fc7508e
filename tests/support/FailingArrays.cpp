// SPDX-License-Identifier: MIT
#include "FailingArrays.h"

#include <cstdlib>
#include <new>

namespace {
// Replaces the program's array new and delete with malloc and free, and throws std::bad_alloc for
// requests at or above a settable size.
std::size_t g_failFrom = 0;
} // namespace

void failArraysFrom(std::size_t size) { g_failFrom = size; }

void *operator new[](std::size_t size)
{
    if (g_failFrom != 0 && size >= g_failFrom)
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhaustion, so an empty array asks for one
    // byte.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }
