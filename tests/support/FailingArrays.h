// SPDX-License-Identifier: MIT
#pragma once
// Array allocations (new[]) of a given size or more fail as when memory is
// exhausted, while set: for tests of what a failed growth leaves behind.
// Linking this replaces the program's operator new[].

#include <cstddef>

// 0 lets every allocation through again.
void failArraysFrom(std::size_t size);
