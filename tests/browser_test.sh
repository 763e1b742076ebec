#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the page's browser test with an interpreter that has Selenium: Debian's python3-selenium
# belongs to the system's python3, which another python3 on the path may hide.
# usage: browser_test.sh SERVER_PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for python in /usr/bin/python3 python3; do
    if command -v "$python" >/dev/null && "$python" -c "import selenium" 2>/dev/null; then
        exec env PYTHONDONTWRITEBYTECODE=1 "$python" -B "$here/browser_test.py" "$@"
    fi
done
echo "SKIP: no python3 with Selenium (python3-selenium)"
exit 77
