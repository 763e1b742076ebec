#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The picture tool still draws every committed picture byte for byte: the BMPs compiled into the
# programs and the PNG icons installed for the desktop. The build finds the python3 it runs with.
set -euo pipefail
res="$1/res"
python3="$2"
drawn=$(mktemp -d)
trap 'rm -rf "$drawn"' EXIT

"$python3" "$res/tools/draw_pictures.py" "$drawn"
status=0
while IFS= read -r file; do
    if ! cmp -s "$drawn/$file" "$res/$file"; then
        echo "res/$file differs from the tool's drawing"
        status=1
    fi
done < <(cd "$drawn" && find . -type f | sed 's|^\./||' | sort)
# Every committed icon is one the tool draws.
while IFS= read -r file; do
    [ -f "$drawn/$file" ] || { echo "res/$file is not drawn by the tool"; status=1; }
done < <(cd "$res" && find icons -type f | sort)
[ $status -eq 0 ] && echo "$(cd "$drawn" && find . -type f | wc -l) pictures drawn as committed"
exit $status
