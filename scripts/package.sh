#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package: an optimised build in build-pkg/ (or
# $KESTREL_PKG_DIR) of what the package ships (the two programs, their
# manual pages; no tests, benchmarks or tools), packed by CPack.
# dpkg-shlibdeps (from dpkg-dev) works out the package's dependencies from
# the libraries the programs link. lintian, when installed, checks the
# package.
#
#   bash scripts/package.sh            # → build-pkg/kestrel-terminal_<version>-1_<arch>.deb
#   sudo apt install ./build-pkg/kestrel-terminal_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
jobs=$(kestrel_jobs)
build=${KESTREL_PKG_DIR:-$root/build-pkg}
"$root/scripts/install-deps.sh" dpkg-dev file
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DKESTREL_EXTRAS=OFF >/dev/null
cmake --build "$build" -j"$jobs"
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/kestrel-terminal_*.deb)
echo "$package"
if command -v lintian >/dev/null; then
  lintian "$package" # any error fails the script
fi
