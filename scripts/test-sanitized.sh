#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hardening run: builds the tests and the fuzz targets with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer into build-san/ (or
# $KESTREL_SAN_BUILD_DIR), runs every test there (any sanitizer report fails
# it), then every fuzz target for a bounded time (scripts/fuzz.sh). The tests
# against the emulated chip stay with scripts/test.sh: the firmware has no
# sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
jobs=$(kestrel_jobs)
build=${KESTREL_SAN_BUILD_DIR:-$root/build-san}
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
source "$root/scripts/sanitizer-env.sh"

# Optimised a little (-O1, as the sanitizers' makers advise; assertions stay
# on): the instrumented programs run faster and take less than half the disk.
CXX=${KESTREL_SAN_CXX:-clang++} cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${KESTREL_SAN_BUILD_TYPE:-Debug} \
  "-DCMAKE_CXX_FLAGS_DEBUG=${KESTREL_SAN_DEBUG_FLAGS:--O1 -g}" \
  -DKESTREL_SANITIZE=ON -DKESTREL_FUZZ=ON -DKESTREL_EXTRAS=OFF -DKESTREL_CHIP_TESTS=OFF >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
"$root/scripts/fuzz.sh" "$build"
