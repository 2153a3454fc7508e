#!/usr/bin/env bash
# Installs what is missing (also clang for the hardening run,
# scripts/test-sanitized.sh), builds, and runs every test (headless).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTREL_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" clang libclang-rt-14-dev
"$root/scripts/build.sh"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)"
