#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The students who try things, against a running server: one client streams without pause, and
one address opens many slow connections, each sending one byte a second. Run it beside
chat_load to see what the rest of the class feels.

usage: hostile_class.py [--seconds S] [--slow N] [--slow-address 127.x.y.z]
                        [--stream-address 127.x.y.z] [--no-stream] [--delay S]

Every connection reads and drops what the server sends, so the server never drops it for not
reading. It prints "connected N" once all connections are made; the traffic starts --delay
seconds later and lasts --seconds. At the end it prints how many slow connections the server
kept, how many it refused
(told "Too many connections from your address." and closed), and what the streamer sent.
"""

import argparse
import selectors
import socket
import time

PORT = 1024
REFUSAL = b"Too many connections from your address."


def connect(address):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind((address, 0))
    sock.connect(("127.0.0.1", PORT))
    sock.setblocking(False)
    return sock


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--slow", type=int, default=500)
    parser.add_argument("--slow-address", default="127.0.9.1")
    parser.add_argument("--stream-address", default="127.0.8.1")
    parser.add_argument("--no-stream", action="store_true")
    parser.add_argument("--delay", type=float, default=0,
                        help="seconds between connecting and the first byte sent")
    options = parser.parse_args()
    for address in (options.slow_address, options.stream_address):
        if not address.startswith("127."):
            parser.error("only loopback addresses")

    selector = selectors.DefaultSelector()
    slow = {}
    refused = 0
    for _ in range(options.slow):
        sock = connect(options.slow_address)
        slow[sock] = b""
        selector.register(sock, selectors.EVENT_READ, "slow")
    streamer = None
    if not options.no_stream:
        streamer = connect(options.stream_address)
        selector.register(streamer, selectors.EVENT_READ, "stream")
    # The class starts once every connection is made (or refused).
    print(f"connected {options.slow}", flush=True)
    chunk = b"x" * 4096
    streamed = 0
    streamer_dropped = False
    start = time.monotonic() + options.delay
    next_byte = start
    streaming = False
    while time.monotonic() - start < options.seconds:
        now = time.monotonic()
        if streamer and not streaming and not streamer_dropped and now >= start:
            selector.modify(streamer, selectors.EVENT_READ | selectors.EVENT_WRITE, "stream")
            streaming = True
        if now >= next_byte:
            for sock in list(slow):
                try:
                    sock.send(b".")
                except OSError:
                    pass
            next_byte += 1.0
        for key, events in selector.select(timeout=0.05):
            sock = key.fileobj
            if events & selectors.EVENT_WRITE:
                try:
                    streamed += sock.send(chunk)
                except BlockingIOError:
                    pass
                except OSError:
                    # The server gave the streamer up (it fell behind reading its echoes).
                    streamer_dropped = True
                    selector.unregister(sock)
                    continue
            if events & selectors.EVENT_READ:
                try:
                    data = sock.recv(65536)
                except BlockingIOError:
                    continue
                except OSError:
                    data = b""
                if key.data == "stream":
                    if not data:
                        streamer_dropped = True
                        selector.unregister(sock)
                    continue
                if key.data == "slow":
                    slow[sock] = (slow[sock] + data)[-200:]
                    if not data:
                        refused += REFUSAL in slow.pop(sock)
                        selector.unregister(sock)
                        sock.close()
    print(f"slow connections kept {len(slow)} of {options.slow}, refused with the line "
          f"{refused}; streamed {streamed / 2**20:.1f} MiB in {options.seconds:.0f} s"
          + (" (the server dropped the streamer)" if streamer_dropped else ""))
    for sock in list(slow) + ([streamer] if streamer else []):
        sock.close()


if __name__ == "__main__":
    main()
