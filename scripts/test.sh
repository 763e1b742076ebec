#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks that every C++ file is formatted as .clang-format says, builds
# the programs and tests with the address and undefined-behaviour sanitizers and with warnings as
# errors, and runs every test on Qt's offscreen platform; the
# real-display test gets its own Xvfb and openbox (scripts/with-test-display.sh), every test a
# network namespace of its own where one can be made (scripts/own-network.sh), and each fuzz
# harness also runs briefly under libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
# Every source file names the project's licence.
scripts/check-spdx.sh
# Python leaves no compiled copies of the example client in the work tree.
export PYTHONDONTWRITEBYTECODE=1
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCHAT_SANITIZE=ON -DCHAT_WERROR=ON \
    "${launcher[@]}" >/dev/null
cmake --build build-test -j"$(nproc)"
scripts/fuzz-smoke.sh build-test-fuzz
cd build-test
QT_QPA_PLATFORM=offscreen ../scripts/with-test-display.sh ctest --output-on-failure -j"$(nproc)"
