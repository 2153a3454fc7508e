#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs a build into a scratch prefix and checks what a desktop gets: both
# programs, the menu entry, the icons, the metainfo, the manual pages, the
# copyright file and the changelog.
# Validates the menu entry and the metainfo when desktop-file-validate and
# appstreamcli are installed, and starts both installed programs with
# --version (without a display: they answer before the window system starts).
#
#   scripts/check-install.sh [BUILD_DIR]      (default: build/ or $KESTREL_BUILD_DIR)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${KESTREL_BUILD_DIR:-$root/build}}
id=org.example.KestrelTerminal
version=$(sed -n 's/^#define KESTREL_VERSION "\(.*\)"$/\1/p' "$build/generated/KestrelInfo.h")

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

failures=0
fail() { echo "check-install: $*" >&2; failures=$((failures + 1)); }

expected=(
  bin/kestrel-terminal
  bin/kestrel-board
  share/applications/$id.desktop
  share/icons/hicolor/scalable/apps/$id.svg
  share/metainfo/$id.metainfo.xml
  share/man/man1/kestrel-terminal.1.gz
  share/man/man1/kestrel-board.1.gz
  share/doc/kestrel-terminal/copyright
  share/doc/kestrel-terminal/changelog.Debian.gz
)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "missing $f"
done
for f in bin/kestrel-terminal bin/kestrel-board; do
  [ -x "$prefix/$f" ] || fail "$f is not executable"
done

desktop=$prefix/share/applications/$id.desktop
if [ -f "$desktop" ]; then
  # The entry starts the installed program and shows the installed icon.
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  [ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is no installed program"
  grep -qx "Icon=$id" "$desktop" || fail "the menu entry does not name the icon $id"
  grep -q '^Categories=.*Development;' "$desktop" || fail "the menu entry is not in Development"
  for word in serial terminal STM32 UART; do
    grep -q "^Keywords=.*\b$word;" "$desktop" || fail "the menu entry lacks the keyword $word"
  done
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $id.desktop"
  else
    echo "check-install: desktop-file-validate not installed, menu entry not validated"
  fi
fi

metainfo=$prefix/share/metainfo/$id.metainfo.xml
if [ -f "$metainfo" ]; then
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net --no-color "$metainfo" >/dev/null || {
      appstreamcli validate --no-net --no-color "$metainfo" >&2 || true
      fail "appstreamcli refuses $id.metainfo.xml"
    }
  else
    echo "check-install: appstreamcli not installed, metainfo not validated"
  fi
fi

# The licence is MIT: in the metainfo and in the copyright file.
if [ -f "$metainfo" ]; then
  grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT project_license"
fi
copyright=$prefix/share/doc/kestrel-terminal/copyright
if [ -f "$copyright" ]; then
  grep -q '^License: Expat$' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
fi
changelog=$prefix/share/doc/kestrel-terminal/changelog.Debian.gz
if [ -f "$changelog" ]; then
  zcat "$changelog" | head -1 | grep -q "^kestrel-terminal ($version-" || fail "the changelog's first entry is not version $version"
fi

for page in kestrel-terminal kestrel-board; do
  file=$prefix/share/man/man1/$page.1.gz
  [ -f "$file" ] || continue
  gzip -t "$file" || fail "$page.1.gz is no gzip file"
  if command -v man >/dev/null && command -v groff >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page.1: $warnings"
  fi
done

# The installed programs answer --version with the version of the build,
# without a display.
for program in kestrel-terminal kestrel-board; do
  [ -x "$prefix/bin/$program" ] || continue
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$prefix/bin/$program" --version 2>&1) ||
    fail "$program --version failed: $answer"
  [ "$answer" = "$program $version" ] || fail "$program --version says '$answer', not '$program $version'"
done

if [ "$failures" -gt 0 ]; then
  echo "check-install: $failures problem(s)" >&2
  exit 1
fi
echo "check-install: all installed files present and valid (version $version)"
