#!/usr/bin/env bash
# Builds the Debian package of the chat programs into build-deb/ (Release build, installed
# under /usr) and prints its file name. Install it with: sudo apt install ./build-deb/<file>
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHAT_TESTS=OFF -DCHAT_BENCH=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
cd build-deb
rm -f ./*.deb
cpack -G DEB >/dev/null
ls "$PWD"/*.deb
