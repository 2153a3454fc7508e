# SPDX-License-Identifier: MIT
# Sourced by the scripts: kestrel_jobs prints how many jobs a build, the
# tests or the fuzz targets may run at once: $KESTREL_JOBS, else every core.
kestrel_jobs() {
  local jobs=${KESTREL_JOBS:-$(nproc)}
  if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "KESTREL_JOBS must be a positive whole number, not '$jobs'" >&2
    return 2
  fi
  echo "$jobs"
}
