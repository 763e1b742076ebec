#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer harnesses of fuzz/ with clang into the given folder (default
# build-fuzz): only the window-free units they drive, not the programs.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-fuzz}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCHAT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    >/dev/null
cmake --build "$build" -j"$(nproc)"
