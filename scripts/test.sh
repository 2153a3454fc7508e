#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing (also clang for the hardening run,
# scripts/test-sanitized.sh), builds the program and the board's firmware
# image (scripts/firmware.sh, with the cross compiler and QEMU), and runs
# every test (headless), also those against the emulated chip.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
jobs=$(kestrel_jobs)
build=${KESTREL_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
# The install check validates the menu entry and the metainfo with these when
# they can be had; without them it checks the rest.
"$root/scripts/install-deps.sh" desktop-file-utils appstream ||
  echo "test.sh: desktop-file-utils and appstream not installed; the install check will not validate"
"$root/scripts/firmware.sh"
"$root/scripts/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs"
