#!/usr/bin/env bash
# Builds the Debian package of the chat programs into build-deb/ (Release build, installed
# under /usr) and prints its file name. Install it with: sudo apt install ./build-deb/<file>
set -euo pipefail
cd "$(dirname "$0")/.."

# Only what the build and cpack need: not the tests' tools (browsers, clang, X servers).
scripts/install-deps.sh package
# The prefix the package installs to, so that the man pages name the right documents' folder.
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHAT_TESTS=OFF -DCHAT_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-deb -j"$(nproc)"
cd build-deb
rm -f ./*.deb
cpack -G DEB >/dev/null
ls "$PWD"/*.deb
