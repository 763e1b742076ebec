#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running the chat programs needs on Debian, if it is missing; with
# the argument "package" also what building the Debian package needs, with "test" also what
# the tests need (the package's tools among them).
set -euo pipefail
purpose="${1:-}"
case "$purpose" in
"" | package | test) ;;
*)
    echo "Usage: $0 [package|test]" >&2
    exit 2
    ;;
esac

# qt6-qpa-plugins holds Qt's X11 platform plugin, without which no window opens on a desktop.
# Qt's HTTP server and WebSockets serve the page and the browsers' connections.
packages=(build-essential cmake ninja-build ccache qt6-base-dev qt6-qpa-plugins libgl-dev
    qt6-httpserver-dev qt6-websockets-dev fonts-liberation fontconfig)
if [ "$purpose" = package ] || [ "$purpose" = test ]; then
    # cpack's Debian package: dpkg-shlibdeps (dpkg-dev) finds its dependencies from the libraries
    # the programs link, and file tells it which files are programs.
    packages+=(dpkg-dev file)
fi
if [ "$purpose" = test ]; then
    # clang-format to check the layout of the code; validators of the menu entries and the
    # AppStream file, file for the icons' sizes, groff and lexgrog (man-db) to read the man
    # pages, unshare and mount (or setpriv, where no mount namespace can be made) for the
    # read-only program folder, python3 to redraw the pictures and to run the students' example
    # client; a virtual X server and a window manager for the real-display test; a session bus,
    # the accessibility bus, pyatspi and xdotool for the screen reader's view and for real right
    # clicks, Orca to hear what a screen reader says, ImageMagick for the screenshots, xprop
    # (x11-utils) to read a window's hints; clang with libFuzzer for the fuzz harnesses; ip for
    # the keepalive test's own network namespace; headless Chromium, its driver and Selenium for
    # the browsers' page; the Noto fonts for the scripts and emoji that the Liberation fonts lack.
    packages+=(fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji clang-format desktop-file-utils appstream groff-base man-db util-linux mount
        python3 xvfb openbox dbus-daemon at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi
        orca xdotool x11-utils imagemagick clang libclang-rt-dev iproute2 chromium chromium-driver
        python3-selenium)
fi
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
