# SPDX-License-Identifier: MIT
# Sourced by the sanitizer and fuzz runs: the first report of
# AddressSanitizer, UndefinedBehaviorSanitizer or LeakSanitizer ends the
# program with a failure; only the leaks of other libraries listed in
# scripts/lsan.supp are let through.
sanitizer_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:detect_leaks=1:strict_init_order=1:check_initialization_order=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$sanitizer_root/scripts/lsan.supp:print_suppressions=0
