#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command in a network namespace of its own with only the loopback interface up: a test
# may then listen on the chat's fixed ports 1024 and 8080 while a teacher's server or another
# checkout holds them on this machine, and tests run side by side. As root a plain network
# namespace, otherwise one inside a user namespace. "--check" only says whether one can be made.
set -euo pipefail
if [ "$(id -u)" -eq 0 ]; then
    own=(unshare --net)
else
    own=(unshare --user --map-root-user --net)
fi
if [ "${1:-}" = --check ]; then
    exec "${own[@]}" -- ip link set lo up
fi
exec "${own[@]}" -- sh -c 'ip link set lo up && exec "$@"' own-network "$@"
