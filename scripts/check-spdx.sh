#!/usr/bin/env bash
# Lists every tracked source file, script, CMake file, page and Python file that does not name
# the project's licence (SPDX-License-Identifier: GPL-3.0-or-later) in its first three lines;
# exit code 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

identifier='SPDX-License-Identifier: GPL-3.0-or-later'
missing=0
while IFS= read -r -d '' file; do
    case "$file" in
    fuzz/corpus/*) continue ;; # fuzzing inputs, not sources
    *.cpp | *.h | *.sh | *.py | *.html | *.cmake | CMakeLists.txt | */CMakeLists.txt) ;;
    *)
        # A script without an extension (.ci/run) is known by its first line.
        [ "$(head -c 2 "$file")" = '#!' ] || continue
        ;;
    esac
    if ! head -n 3 "$file" | grep -qF "$identifier"; then
        echo "$file"
        missing=$((missing + 1))
    fi
done < <(git ls-files -z)
if [ $missing -gt 0 ]; then
    echo "$missing files do not name the licence ($identifier) in their first 3 lines" >&2
    exit 1
fi
