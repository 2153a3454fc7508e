#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's pictures: starts the program under a virtual X display
# (Xvfb) with the demo board open, uses every tab and saves one PNG per tab in
# docs/screenshots/ (or the folder given as first argument).
#
# Installs Xvfb when it is missing (through sudo when not root), builds
# what is needed, and runs tools/screenshots (kestrel-screenshots).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
jobs=$(kestrel_jobs)
build=${KESTREL_BUILD_DIR:-$root/build}
out=${1:-$root/docs/screenshots}

"$root/scripts/install-deps.sh" xvfb xauth
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${KESTREL_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build" -j"$jobs" --target kestrel-screenshots

mkdir -p "$out"
# A fixed screen and the plain Fusion style, so the pictures look the same on
# every machine.
export QT_QPA_PLATFORM=xcb QT_STYLE_OVERRIDE=Fusion
xvfb-run --auto-servernum --server-args="-screen 0 1280x900x24" \
  "$build/tools/screenshots/kestrel-screenshots" "$out"
echo "Screenshots in $out"
