#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test where no network namespace of its own can be made. A test of the chat's ports
# (CHAT_PORT_TEST=1) then needs 1024 and 8080 of this very machine: when another program (a
# teacher's server, another checkout) already listens there, the test skips (exit 77) instead of
# talking to that program. Every other test runs as it is.
set -euo pipefail
if [ "${CHAT_PORT_TEST:-}" = 1 ]; then
    held=$(python3 - <<'PYTHON'
import socket

for port in (1024, 8080):
    probe = socket.socket()
    # A port our own last test left in TIME_WAIT is free; one that somebody listens on is not.
    probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        probe.bind(("0.0.0.0", port))
    except OSError:
        print(port, end=" ")
    finally:
        probe.close()
PYTHON
    )
    if [ -n "$held" ]; then
        echo "Another program listens on port ${held% } of this machine, and no network namespace" \
            "of its own can be made for the test: it skips."
        exit 77
    fi
fi
exec "$@"
