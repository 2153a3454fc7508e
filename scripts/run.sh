#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program, kestrel-board and qemu-board (the tests and
# benchmarks are left to scripts/test.sh), and starts Kestrel Terminal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
KESTREL_BUILD_TARGETS="kestrel-terminal kestrel-board qemu-board" "$root/scripts/build.sh"
exec "${KESTREL_BUILD_DIR:-$root/build}/kestrel-terminal" "$@"
