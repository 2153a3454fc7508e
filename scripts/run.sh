#!/usr/bin/env bash
# Installs what is missing, builds, and starts Kestrel Terminal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${KESTREL_BUILD_DIR:-$root/build}/kestrel-terminal" "$@"
