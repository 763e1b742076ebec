#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What Orca, the screen reader, says of the lesson: runs screen_reader_speech.py on the real test
# display with the session and accessibility buses that accessibility_tree.sh sets up. Skips
# (exit 77) when the display, the buses, pyatspi, xdotool or Orca are not there.
# Usage: screen_reader_speech.sh PROGRAM_FOLDER
set -uo pipefail
if ! command -v orca >/dev/null; then
    echo "SKIP: orca (the screen reader) is not installed."
    exit 77
fi
exec "$(cd "$(dirname "$0")" && pwd)/accessibility_tree.sh" "$1" screen_reader_speech.py
