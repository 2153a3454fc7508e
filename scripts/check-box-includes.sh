#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-box-includes.sh ROOT
#
# The error box's header (widgets/ErrorBox.h) is for what installs or shows
# the box. Code that only reports a failure or runs a handler under the guard
# reaches reportError() and guarded() through base/Errors.h, so that a floor
# does not lean on the widgets floor for a function of the ground floor. A
# file that includes the box's header and names nothing it declares fails.
set -euo pipefail
root=${1:?the source tree}
cd "$root"
status=0
while IFS= read -r file; do
  if ! grep -v '#include "widgets/ErrorBox.h"' "$file" | grep -qE '\bErrorBox\b|\berrorBoxText\b'; then
    echo "$file includes widgets/ErrorBox.h but uses nothing of it: include base/Errors.h"
    status=1
  fi
done < <(grep -rl --include='*.cpp' --include='*.h' '#include "widgets/ErrorBox.h"' \
           base serial store wire widgets link filexfer terminal plc app bench tools main.cpp 2>/dev/null |
         grep -v '^widgets/ErrorBox\.\(h\|cpp\)$')
exit $status
