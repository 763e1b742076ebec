#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the chat programs and starts one: Fendrake unless another is named (Fendrake,
# Ombrelin or Tarquand). Without a display it starts the Tarquand server headless.
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-Fendrake}"
case "$program" in
    Fendrake | Ombrelin | Tarquand) ;;
    *) echo "Unknown program '$program': choose Fendrake, Ombrelin or Tarquand." >&2; exit 2 ;;
esac

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHAT_TESTS=OFF -DCHAT_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display is available, so $program cannot show its window."
    echo "Starting the chat server Tarquand headless instead: it writes the lesson here."
    cd build && exec env QT_QPA_PLATFORM=offscreen ./Tarquand
fi
cd build && exec "./$program"
