#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Holds the chat's ports 1024 and 8080 on this machine while the suite runs, as a teacher's
running server would: every test that listens on them must do so in a network namespace of its
own. "start PIDFILE" leaves a holder running that ends with the test run (or after two hours at
the latest); "stop PIDFILE" ends it. A port that someone else already holds is held all the same."""
import os
import signal
import socket
import sys
import time

PORTS = (1024, 8080)
LONGEST = 2 * 60 * 60


def listeners():
    held = []
    for port in PORTS:
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            sock.bind(("0.0.0.0", port))
            sock.listen(1)
            held.append(sock)
            print(f"holding port {port}")
        except OSError as error:
            sock.close()
            print(f"port {port} is held by another program already ({error.strerror})")
    return held


def start(pidfile):
    runner = os.getppid()  # the test run; the holder ends with it
    held = listeners()
    sys.stdout.flush()
    pid = os.fork()
    if pid:
        with open(pidfile, "w") as out:
            out.write(str(pid))
        return 0
    os.setsid()
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    end = time.monotonic() + LONGEST
    while time.monotonic() < end:
        try:
            os.kill(runner, 0)
        except ProcessLookupError:
            break
        time.sleep(1)
    for sock in held:
        sock.close()
    os._exit(0)


def stop(pidfile):
    try:
        with open(pidfile) as source:
            pid = int(source.read())
        os.remove(pidfile)
    except (OSError, ValueError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        sys.exit("usage: ports_held.py start|stop PIDFILE")
    sys.exit(start(sys.argv[2]) if sys.argv[1] == "start" else stop(sys.argv[2]))
