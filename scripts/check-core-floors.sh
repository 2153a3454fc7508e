#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-core-floors.sh NM WIDGETS_LIBRARY CORE_ARCHIVE... -- WIDGETS_ARCHIVE
#
# The Qt Core floors' archives refer to no symbol that the Qt Widgets library
# defines; the widgets floor's archive, for comparison, does (so that an
# empty or unreadable symbol list cannot pass for a clean one).
set -euo pipefail
nm=$1 widgets=$2
shift 2
core=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do core+=("$1"); shift; done
[ "${1:-}" = -- ] && shift
control=${1:?the widgets floor\'s archive}

defined=$(mktemp)
trap 'rm -f "$defined"' EXIT
# (the library's names carry their version, "@@Qt_6", the archives' do not)
"$nm" -D --defined-only "$widgets" | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }' | sort -u >"$defined"
[ -s "$defined" ] || { echo "no symbols defined in $widgets" >&2; exit 1; }

widgetsRefs() { "$nm" --undefined-only "$1" | awk 'NF >= 2 { print $NF }' | sort -u | comm -12 - "$defined"; }

status=0
for archive in "${core[@]}"; do
  refs=$(widgetsRefs "$archive")
  if [ -n "$refs" ]; then
    echo "$archive refers to Qt Widgets:"
    echo "$refs" | c++filt | head -20
    status=1
  else
    echo "$archive: no reference to Qt Widgets"
  fi
done
count=$(widgetsRefs "$control" | wc -l)
if [ "$count" -eq 0 ]; then
  echo "$control (the widgets floor) shows no reference to Qt Widgets either: the check sees nothing" >&2
  status=1
else
  echo "$control: $count references to Qt Widgets (the widgets floor, as expected)"
fi
exit $status
