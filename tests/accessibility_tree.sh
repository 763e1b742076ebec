#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The programs as a screen reader sees them: runs accessibility_tree.py on the real test
# display (CHAT_TEST_DISPLAY, see scripts/with-test-display.sh) with a session bus and the
# accessibility bus of its own. Skips (exit 77) when the display, the buses or pyatspi are not
# there. Usage: accessibility_tree.sh PROGRAM_FOLDER [SCRIPT] (another script of tests/ that needs
# the same display and buses; accessibility_tree.py by default)
set -uo pipefail
programs="$1"
script="${2:-accessibility_tree.py}"
here="$(cd "$(dirname "$0")" && pwd)"

skip() {
    echo "SKIP: $*"
    exit 77
}
[ -n "${CHAT_TEST_DISPLAY:-}" ] || skip "no X display to test on; scripts/test.sh starts one."
[ -S "/tmp/.X11-unix/X${CHAT_TEST_DISPLAY#:}" ] || skip "the X display $CHAT_TEST_DISPLAY is not running."
# Debian's pyatspi (and Orca) belong to the system's Python.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed."
command -v dbus-run-session >/dev/null || skip "dbus-run-session (dbus-daemon) is not installed."
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher="$candidate" && break
done
[ -n "$launcher" ] || skip "at-spi2-core (the accessibility bus) is not installed."
command -v xdotool >/dev/null || skip "xdotool is not installed."

export DISPLAY="$CHAT_TEST_DISPLAY" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export CHAT_PROGRAMS="$programs" AT_SPI_BUS_LAUNCHER="$launcher"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
exec dbus-run-session -- "$python" "$here/$script"
