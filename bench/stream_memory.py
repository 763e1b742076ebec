#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One client streams without pause to a running server while others read: how much memory the
server holds (its read area keeps the newest lines only) and whether every byte arrives.

usage: stream_memory.py SERVER_PID [--seconds S] [--readers N] [--address 127.x.y.z]

The streamer sends numbered tokens ("123;") as fast as the server takes them and reads its
echoes; every reader checks that the tokens arrive once and in order behind the relay lines'
heads. Once a second the server's resident memory (VmRSS) is sampled from /proc.
"""

import argparse
import ipaddress
import selectors
import socket
import sys
import time

PORT = 1024
CHUNK = 64 * 1024


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


class Follower:
    """Checks a reader's stream: heads taken out, numbers in order."""

    def __init__(self, head):
        self.head = head
        self.pending = b""
        self.digits = b""
        self.next = 0
        self.intact = True

    def feed(self, data):
        if not self.intact:
            return
        pending = self.pending + data
        # A head cut by the read stays pending until its rest arrives.
        cut = pending.rfind(self.head[:1])
        if cut >= 0 and len(pending) - cut < len(self.head):
            pending, self.pending = pending[:cut], pending[cut:]
        else:
            self.pending = b""
        tokens = pending.replace(self.head, b"").split(b";")
        tokens[0] = self.digits + tokens[0]
        self.digits = tokens.pop()
        try:
            numbers = [int(token) for token in tokens]
        except ValueError:
            self.intact = False
            return
        if numbers != list(range(self.next, self.next + len(numbers))):
            self.intact = False
        self.next += len(numbers)


def connect(address, host):
    sock = socket.create_connection((address, PORT), source_address=(host, 0))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    sock.setblocking(False)
    return sock


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pid", type=int)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--readers", type=int, default=2)
    parser.add_argument("--address", default="127.0.0.1")
    options = parser.parse_args()
    if not ipaddress.ip_address(options.address) in ipaddress.ip_network("127.0.0.0/8"):
        sys.exit("the server address must lie in 127.0.0.0/8")

    streamer = connect(options.address, "127.0.4.1")
    readers = [connect(options.address, f"127.0.4.{2 + i}") for i in range(options.readers)]
    followers = [Follower(b"C 127.000.004.001: ") for _ in readers]
    time.sleep(0.5)
    for sock in [streamer] + readers:  # the greeting: marker and lists
        try:
            sock.recv(1 << 20)
        except BlockingIOError:
            pass

    selector = selectors.DefaultSelector()
    selector.register(streamer, selectors.EVENT_READ | selectors.EVENT_WRITE, None)
    for sock, follower in zip(readers, followers):
        selector.register(sock, selectors.EVENT_READ, follower)

    start = time.monotonic()
    next_number = 0
    outgoing = b""
    sent = 0
    peak = first = resident_mib(options.pid)
    samples = []
    last_sample = start
    while time.monotonic() - start < options.seconds:
        for key, events in selector.select(0.1):
            if key.data is None:
                if events & selectors.EVENT_READ:
                    try:
                        key.fileobj.recv(1 << 20)
                    except BlockingIOError:
                        pass
                if events & selectors.EVENT_WRITE:
                    if not outgoing:
                        parts = []
                        size = 0
                        while size < CHUNK:
                            token = b"%d;" % next_number
                            next_number += 1
                            parts.append(token)
                            size += len(token)
                        outgoing = b"".join(parts)
                    try:
                        done = key.fileobj.send(outgoing)
                        sent += done
                        outgoing = outgoing[done:]
                    except BlockingIOError:
                        pass
            else:
                try:
                    data = key.fileobj.recv(1 << 20)
                except BlockingIOError:
                    continue
                if not data:
                    sys.exit("a reader was dropped")
                key.data.feed(data)
        now = time.monotonic()
        if now - last_sample >= 1:
            last_sample = now
            rss = resident_mib(options.pid)
            peak = max(peak, rss)
            samples.append(rss)
    # Let the readers catch up with what was sent.
    deadline = time.monotonic() + 30
    while any(f.next < next_number - 1 for f in followers) and time.monotonic() < deadline:
        for key, _ in selector.select(0.1):
            if key.data is not None:
                try:
                    key.data.feed(key.fileobj.recv(1 << 20))
                except BlockingIOError:
                    pass
    intact = all(f.intact for f in followers)
    complete = min(f.next for f in followers)
    print(f"streamed {sent / 2**20:.0f} MiB in {options.seconds:.0f} s "
          f"({sent / 2**20 / options.seconds:.1f} MiB/s) to {len(readers)} readers; "
          f"in order: {'yes' if intact else 'NO'}; numbers complete up to {complete} of {next_number}")
    print(f"server resident memory: start {first:.0f} MiB, peak {peak:.0f} MiB, "
          f"end {resident_mib(options.pid):.0f} MiB")
    if samples:
        tail = samples[len(samples) // 2:]
        print(f"second half of the run: {min(tail):.0f} to {max(tail):.0f} MiB")
    print(f"RESULT sent_mib={sent / 2**20:.0f} peak_mib={peak:.0f} intact={int(intact)}")


if __name__ == "__main__":
    main()
