#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target of a fuzz build (scripts/test-sanitized.sh makes one)
# for a bounded time each, all at once (so the run takes that time, whatever
# the number of cores; with $KESTREL_JOBS below the number of targets, that
# many at a time), from its committed seed corpus
# (fuzz/corpus/<name>/, read only) and a scratch corpus in the build folder.
# Any finding (a crash, a sanitizer report, a leak, a broken check, a hang)
# fails the run; its input is left in <build>/fuzz-findings/.
#
#   bash scripts/fuzz.sh [BUILD] [SECONDS]      # defaults build-san/, 20 s
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${KESTREL_SAN_BUILD_DIR:-$root/build-san}}
seconds=${2:-${KESTREL_FUZZ_SECONDS:-20}}
source "$root/scripts/sanitizer-env.sh"
source "$root/scripts/jobs.sh"
jobs=$(kestrel_jobs)

findings=$build/fuzz-findings
mkdir -p "$findings"
targets=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$exe")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no fuzz targets in $build/fuzz" >&2; exit 1; }

run_one() {
  local exe=$1 name seeds scratch log
  name=$(basename "$exe")
  seeds=$root/fuzz/corpus/${name#fuzz_}
  scratch=$build/fuzz-corpus/${name#fuzz_}
  log=$findings/$name.log
  mkdir -p "$scratch"
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/$name-" "$scratch" "$seeds" >"$log" 2>&1; then
    echo "fuzz: $name: $(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$') executions, nothing found"
  else
    echo "fuzz: $name FOUND SOMETHING (log and input in $findings):" >&2
    grep -E 'ERROR|SUMMARY|Test unit written|runtime error|==[0-9]+==' "$log" | head -20 >&2
    return 1
  fi
}
export -f run_one
export root build seconds findings

printf '%s\n' "${targets[@]}" | xargs -P "$(( jobs < ${#targets[@]} ? jobs : ${#targets[@]} ))" -I{} bash -c 'run_one "$@"' _ {}
