// SPDX-License-Identifier: MIT
#pragma once
// What the board may hold of what it is sent. The chip has 128 KB of RAM for
// everything; the simulator on the PC keeps to the same limits, so a program
// that fits the one fits the other, and one that does not is refused with
// the same answer on both.
//
// Each held line (a BASIC program line, an AWL line of an upload) and each
// BASIC variable costs its characters plus a fixed amount for the
// bookkeeping that holds it.

namespace MemoryBudget {

// Bytes a held line or variable costs beyond its characters.
constexpr int kItemCost = 64;
// The BASIC program and its variables together.
constexpr int kBasicBytes = 16384;
// The text of an AWL upload, from its first section keyword to END_AWL.
constexpr int kAwlBytes = 16384;

constexpr int cost(int characters) { return characters + kItemCost; }

} // namespace MemoryBudget
