#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A soak before a release (not part of CI): 10 minutes of kestrel-board at its
# fastest on a pseudo-terminal against the real main window with every consumer
# of received data on, the board's loopback on, a file sent cyclically every
# 10 ms and the ADC scan running. Prints the window's peak resident memory, its
# growth per MB received, the longest stall of the window, whether any box
# appeared, and the board's own peak memory and standard error.
#
#   bash bench/soak.sh [SECONDS]      # default 600; builds into build-rel/
#
# KESTREL_BUILD_DIR picks another (built) build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
build=${KESTREL_BUILD_DIR:-$root/build-rel}
if [ ! -x "$build/bench/kestrel-soak" ] || [ ! -x "$build/tools/kestrel-board/kestrel-board" ]; then
  KESTREL_BUILD_DIR=$build KESTREL_BUILD_TYPE=Release "$root/scripts/build.sh"
fi

work=$(mktemp -d)
board_pid=
cleanup() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/kestrel-board/kestrel-board" >"$work/board.out" 2>"$work/board.err" &
board_pid=$!
for _ in $(seq 100); do
  [ -s "$work/board.out" ] && break
  sleep 0.1
done
tty=$(head -n1 "$work/board.out")
[ -n "$tty" ] || { echo "soak: kestrel-board printed no path" >&2; cat "$work/board.err" >&2; exit 1; }

status=0
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/kestrel-soak" "$tty" --seconds "$seconds" || status=$?

board_peak=$(awk '/^VmHWM:/ {printf "%.1f", $2 / 1024}' "/proc/$board_pid/status" 2>/dev/null || echo "?")
echo "board_peak_rss_mb=$board_peak"
kill "$board_pid" 2>/dev/null || true
wait "$board_pid" 2>/dev/null || true
board_pid=
echo "board_stderr:"
sed 's/^/  /' "$work/board.err"
exit "$status"
