#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command with a private X display for the real-display test: Xvfb on a free display
# number with the openbox window manager, named to the command in CHAT_TEST_DISPLAY (DISPLAY
# stays as it is, so every other test keeps to Qt's offscreen platform). Both are stopped when
# the command ends, however it ends. Without them the command runs all the same and the
# real-display test skips. Exits with the command's exit code.
set -uo pipefail

work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""

stop_display() {
    for pid in $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$work"
}
trap stop_display EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

start_display() {
    if ! command -v Xvfb >/dev/null || ! command -v openbox >/dev/null; then
        echo "Xvfb or openbox is not installed."
        return 1
    fi
    # Xvfb picks a free display number and writes it once it accepts connections.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
        sleep 0.1
    done
    local number
    number="$(tr -dc 0-9 <"$work/display")"
    if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "Xvfb could not start: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
        return 1
    fi
    DISPLAY=":$number" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    sleep 1
    if ! kill -0 "$wm_pid" 2>/dev/null; then
        echo "openbox could not start: $(tail -n 3 "$work/openbox.log" | tr '\n' ' ')"
        return 1
    fi
    export CHAT_TEST_DISPLAY=":$number"
}

if start_display; then
    echo "Real-display test on X display $CHAT_TEST_DISPLAY (Xvfb with openbox)."
else
    echo "No X display for the real-display test: it skips."
    unset CHAT_TEST_DISPLAY
fi
"$@"
exit $?
