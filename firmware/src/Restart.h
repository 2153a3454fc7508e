// SPDX-License-Identifier: MIT
#pragma once
// The board never stays dead: a fault, or memory that runs out in spite of
// the budget, restarts the chip. What happened is kept over the restart and
// reported on the line as the first answer after it.

namespace Restart {

enum class Reason : unsigned { OutOfMemory = 1, Fault = 2 };

// Restarts the chip; the reason is reported after the restart.
[[noreturn]] void now(Reason reason);

// The answer line to send after a restart ("" after a plain power-on); forgets it.
const char *takeReport();

} // namespace Restart
