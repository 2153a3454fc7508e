#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the board's firmware for the STM32F405 (firmware/) into
# build/firmware/ (or $KESTREL_BUILD_DIR/firmware): kestrel-board-f405.elf and
# .bin (pins and ADC from the board's models, as kestrel-board answers) and
# kestrel-board-f405-io.elf and .bin (the chip's own pins and ADC). Installs
# the cross compiler and QEMU (for tools/qemu-board and the tests against the
# emulated chip) when they are missing. Of the C++ library only the headers
# are needed (the firmware links none of it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
jobs=$(kestrel_jobs)
build=${KESTREL_BUILD_DIR:-$root/build}/firmware
"$root/scripts/install-deps.sh" gcc-arm-none-eabi libnewlib-arm-none-eabi libstdc++-arm-none-eabi-dev \
  qemu-system-arm
cmake -S "$root/firmware" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/firmware/cmake/arm-none-eabi.cmake" >/dev/null
cmake --build "$build" -j"$jobs"
