#!/usr/bin/env bash
# Builds the Debian package: an optimised build in build-pkg/ (or
# $KESTREL_PKG_DIR), packed by CPack. dpkg-shlibdeps (from dpkg-dev) works out
# the package's dependencies from the libraries the programs link.
#
#   bash scripts/package.sh            # → build-pkg/kestrel-terminal_<version>-1_<arch>.deb
#   sudo apt install ./build-pkg/kestrel-terminal_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTREL_PKG_DIR:-$root/build-pkg}
"$root/scripts/install-deps.sh" dpkg-dev file
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/kestrel-terminal_*.deb
