#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The students who try things, against a running server: clients that stream without pause
(over TCP, or as a browser over a WebSocket on the web port), and one address that opens many
slow connections, each sending one byte a second. Run it beside chat_load to see what the rest
of the class feels.

usage: hostile_class.py [--seconds S] [--delay S] [--drain S] [--slow N]
                        [--slow-address 127.x.y.z] [--streamers N] [--browser-streamers N]
                        [--frame-bytes N] [--web-port PORT] [--no-stream]

Every connection reads what the server sends, so the server never drops it for not reading.
TCP streamers send from 127.0.8.1, 127.0.8.2, ...; browser streamers from 127.0.7.1, ... Each
streamer sends numbered tokens ("0;1;2;...") as fast as the server takes them; one more client
(127.0.6.1) reads everything and checks that each streamer's tokens arrive complete and in order
behind the relay lines' heads, however the server split them into lines.

It prints "connected N" once all connections are made; the traffic starts --delay seconds later
and lasts --seconds. Then the streamers send what they hold and stop, and the reader waits for
the rest: at most --drain seconds, and no longer than 5 s without a byte. The last line, "RESULT ...", holds the figures: each
streamer's sent and relayed rate (bytes of its tokens that reached the reader per second of the
stream), whether every byte arrived in order, and what became of the slow connections.
"""

import argparse
import os
import re
import selectors
import socket
import time

PORT = 1024
REFUSAL = b"Too many connections from your address."
SEND_CHUNK = 64 * 1024
# The drain ends early once nothing more has arrived for this long.
STALL_SECONDS = 5
# A relay line's head, or one of the server's own words that end the text before them.
HEAD = re.compile(rb"([CES]) (\d{3}\.\d{3}\.\d{3}\.\d{3})(?:/\d{5})?: |#CommList|#EchoOfOf|#EchoEcho")


def loopback(address):
    if not address.startswith("127."):
        raise SystemExit("only loopback addresses")
    return address


def connect(address, port=PORT):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind((loopback(address), 0))
    sock.connect(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    sock.setblocking(False)
    return sock


def wire_address(address):
    return b".".join(b"%03d" % int(part) for part in address.split("."))


class Tokens:
    """The stream a streamer sends: "0;1;2;...", made in blocks."""

    def __init__(self):
        self.next = 0

    def block(self, size):
        count = max(1, size // (len(str(self.next)) + 1))
        text = ";".join(map(str, range(self.next, self.next + count))) + ";"
        self.next += count
        return text.encode()


class Follower:
    """What the reader got of one streamer: compared byte for byte with what it sends."""

    def __init__(self):
        self.tokens = Tokens()
        self.expected = b""
        self.at = 0
        self.received = 0
        self.intact = True
        self.first_fault = None

    def feed(self, content):
        if not self.intact or not content:
            return
        size = len(content)
        if len(self.expected) - self.at < size:
            self.expected = self.expected[self.at:]
            self.at = 0
            while len(self.expected) < size:
                self.expected += self.tokens.block(max(SEND_CHUNK, size))
        if self.expected[self.at:self.at + size] != content:
            self.intact = False
            self.first_fault = self.received
            return
        self.at += size
        self.received += size


class Reader:
    """One client that reads everything and hands each streamer's text to its follower."""

    def __init__(self, followers):
        self.followers = followers  # by wire address
        self.pending = b""
        self.current = None

    def feed(self, data):
        buffer = self.pending + data
        # Everything up to the last ';' holds only whole heads: heads and lists have none.
        cut = buffer.rfind(b";") + 1
        chunk, self.pending = buffer[:cut], buffer[cut:]
        # A browser's messages relayed together stand on lines of their own (CR LF, then the head
        # again); the tokens hold no line breaks, so every one is the server's.
        at = 0
        for match in HEAD.finditer(chunk):
            if self.current:
                self.current.feed(chunk[at:match.start()].replace(b"\r\n", b""))
            self.current = self.followers.get(match.group(2)) if match.group(1) == b"C" else None
            at = match.end()
        if self.current:
            self.current.feed(chunk[at:].replace(b"\r\n", b""))


class TcpStreamer:
    def __init__(self, address):
        self.address = address
        self.sock = connect(address)
        self.tokens = Tokens()
        self.outgoing = b""
        self.sent = 0
        self.dropped = False

    def on_write(self, more):
        if not self.outgoing and more:
            self.outgoing = self.tokens.block(SEND_CHUNK)
        if self.outgoing:
            done = self.sock.send(self.outgoing)
            self.sent += done
            self.outgoing = self.outgoing[done:]

    def on_read(self, data):
        pass

    def holding(self):
        return bool(self.outgoing)


def mask(payload, key):
    size = len(payload)
    keys = (key * (size // 4 + 1))[:size]
    return (int.from_bytes(payload, "big") ^ int.from_bytes(keys, "big")).to_bytes(size, "big")


def frame(opcode, payload):
    size = len(payload)
    if size < 126:
        head = bytes([0x80 | opcode, 0x80 | size])
    elif size <= 0xFFFF:
        head = bytes([0x80 | opcode, 0x80 | 126]) + size.to_bytes(2, "big")
    else:
        head = bytes([0x80 | opcode, 0x80 | 127]) + size.to_bytes(8, "big")
    key = os.urandom(4)
    return head + key + mask(payload, key)


class BrowserStreamer:
    """A page's script that sends masked text frames without pause and reads every frame."""

    def __init__(self, address, port, frame_bytes):
        self.address = address
        self.frame_bytes = frame_bytes
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind((loopback(address), 0))
        sock.connect(("127.0.0.1", port))
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        key = "dGhlIHNhbXBsZSBub25jZQ=="
        sock.sendall(
            f"GET /chat HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nUpgrade: websocket\r\n"
            f"Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\nSec-WebSocket-Key: {key}\r\n\r\n"
            .encode())
        answer = b""
        sock.settimeout(10)
        while b"\r\n\r\n" not in answer:
            data = sock.recv(4096)
            if not data:
                raise SystemExit("the web port closed the upgrade")
            answer += data
        if not answer.startswith(b"HTTP/1.1 101 "):
            raise SystemExit("the web port refused the upgrade: " + answer[:60].decode("latin-1"))
        sock.setblocking(False)
        self.sock = sock
        self.incoming = answer[answer.index(b"\r\n\r\n") + 4:]
        self.tokens = Tokens()
        self.outgoing = b""
        self.control = []
        self.sent = 0  # payload bytes of frames handed whole to the kernel
        self.queued = 0  # payload bytes in self.outgoing
        self.dropped = False

    def on_write(self, more):
        if not self.outgoing:
            if self.control:
                self.outgoing = b"".join(self.control)
                self.control = []
            elif more:
                frames = []
                for _ in range(max(1, SEND_CHUNK // self.frame_bytes)):
                    payload = self.tokens.block(self.frame_bytes)
                    self.queued += len(payload)
                    frames.append(frame(0x1, payload))
                self.outgoing = b"".join(frames)
        if self.outgoing:
            done = self.sock.send(self.outgoing)
            self.outgoing = self.outgoing[done:]
            if not self.outgoing:
                self.sent += self.queued
                self.queued = 0

    def on_read(self, data):
        incoming = self.incoming + data if self.incoming else data
        at = 0
        while len(incoming) - at >= 2:
            opcode = incoming[at] & 0x0F
            size = incoming[at + 1] & 0x7F
            start = at + 2
            if size >= 126:
                width = 2 if size == 126 else 8
                if len(incoming) < start + width:
                    break
                size = int.from_bytes(incoming[start:start + width], "big")
                start += width
            if len(incoming) < start + size:
                break
            if opcode == 0x9:
                self.control.append(frame(0xA, incoming[start:start + size]))
            elif opcode == 0x8:
                self.dropped = True
            at = start + size
        self.incoming = incoming[at:]

    def holding(self):
        return bool(self.outgoing or self.control)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--delay", type=float, default=0,
                        help="seconds between connecting and the first byte sent")
    parser.add_argument("--drain", type=float, default=10)
    parser.add_argument("--slow", type=int, default=500)
    parser.add_argument("--slow-address", default="127.0.9.1")
    parser.add_argument("--streamers", type=int, default=1)
    parser.add_argument("--browser-streamers", type=int, default=0)
    parser.add_argument("--frame-bytes", type=int, default=1024)
    parser.add_argument("--web-port", type=int, default=8080)
    parser.add_argument("--no-stream", action="store_true", help="the same as --streamers 0")
    options = parser.parse_args()
    if options.no_stream:
        options.streamers = 0
    if options.streamers > 250 or options.browser_streamers > 250:
        parser.error("at most 250 streamers of each kind")

    selector = selectors.DefaultSelector()
    slow = {}
    refused = 0
    for _ in range(options.slow):
        sock = connect(options.slow_address)
        slow[sock] = b""
        selector.register(sock, selectors.EVENT_READ, "slow")
    streamers = [TcpStreamer(f"127.0.8.{1 + i}") for i in range(options.streamers)]
    streamers += [BrowserStreamer(f"127.0.7.{1 + i}", options.web_port, options.frame_bytes)
                  for i in range(options.browser_streamers)]
    followers = {wire_address(s.address): Follower() for s in streamers}
    reader = Reader(followers)
    reader_sock = None
    if streamers:
        reader_sock = connect("127.0.6.1")
        selector.register(reader_sock, selectors.EVENT_READ, reader)
    for streamer in streamers:
        selector.register(streamer.sock, selectors.EVENT_READ, streamer)
    # The class starts once every connection is made (or refused).
    print(f"connected {options.slow + len(streamers)}", flush=True)

    def drop(streamer):
        streamer.dropped = True
        selector.unregister(streamer.sock)

    def serve(timeout, more):
        for key, events in selector.select(timeout=timeout):
            sock, owner = key.fileobj, key.data
            if events & selectors.EVENT_WRITE:
                try:
                    owner.on_write(more)
                except BlockingIOError:
                    pass
                except OSError:
                    drop(owner)
                    continue
            if not events & selectors.EVENT_READ:
                continue
            try:
                data = sock.recv(1 << 20)
            except BlockingIOError:
                continue
            except OSError:
                data = b""
            if owner == "slow":
                nonlocal refused
                slow[sock] = (slow[sock] + data)[-200:]
                if not data:
                    refused += REFUSAL in slow.pop(sock)
                    selector.unregister(sock)
                    sock.close()
            elif owner is reader:
                if not data:
                    raise SystemExit("the server dropped the reader")
                reader.feed(data)
            elif not data:
                drop(owner)
            else:
                owner.on_read(data)

    def watch(streamer, write):
        if not streamer.dropped:
            events = selectors.EVENT_READ | (selectors.EVENT_WRITE if write else 0)
            selector.modify(streamer.sock, events, streamer)

    start = time.monotonic() + options.delay
    next_byte = start
    streaming = False
    relayed_at_end = {}
    while time.monotonic() - start < options.seconds:
        now = time.monotonic()
        if not streaming and now >= start:
            for streamer in streamers:
                watch(streamer, True)
            streaming = True
        if now >= next_byte:
            for sock in list(slow):
                try:
                    sock.send(b".")
                except OSError:
                    pass
            next_byte += 1.0
        serve(0.05, True)
    stream_seconds = time.monotonic() - start
    # The rate relayed while the stream lasted; the rest may still wait in the kernel's buffers.
    for address, follower in followers.items():
        relayed_at_end[address] = follower.received
    # Send what is held (a cut token, a frame begun, a pong), then wait for the reader.
    # A share lets the rest in slowly: wait while it comes, up to --drain seconds.
    deadline = time.monotonic() + options.drain
    arrived = -1
    last_progress = time.monotonic()
    while time.monotonic() < deadline and time.monotonic() - last_progress < STALL_SECONDS:
        for streamer in streamers:
            watch(streamer, streamer.holding())
        if all((s.dropped or not s.holding()) for s in streamers) and all(
                followers[wire_address(s.address)].received >= s.sent or
                not followers[wire_address(s.address)].intact for s in streamers):
            break
        serve(0.05, False)
        total = sum(f.received for f in followers.values())
        if total != arrived:
            arrived = total
            last_progress = time.monotonic()

    print(f"slow connections kept {len(slow)} of {options.slow}, refused with the line {refused}")
    parts = []
    for streamer in streamers:
        follower = followers[wire_address(streamer.address)]
        kind = "web" if isinstance(streamer, BrowserStreamer) else "tcp"
        sent_rate = streamer.sent / stream_seconds / 1024
        relayed_rate = relayed_at_end[wire_address(streamer.address)] / stream_seconds / 1024
        complete = follower.received >= streamer.sent
        print(f"{kind} streamer {streamer.address}: sent {streamer.sent / 2**20:.1f} MiB "
              f"({sent_rate:.0f} KiB/s), relayed to the reader {relayed_rate:.0f} KiB/s while "
              f"streaming, {follower.received / 2**20:.1f} MiB in all; in order: "
              f"{'yes' if follower.intact else 'NO, fault at byte %d' % follower.first_fault}; "
              f"complete: {'yes' if complete else 'no'}"
              f" ({(streamer.sent - follower.received) / 1024:.0f} KiB not yet arrived)"
              + ("; the server dropped it" if streamer.dropped else ""))
        parts.append((sent_rate, relayed_rate, follower.intact, complete, streamer.dropped,
                      (streamer.sent - follower.received) / 1024))
    result = f"RESULT slow_kept={len(slow)} slow_refused={refused} streamers={len(parts)}"
    if parts:
        result += (
            " sent_kib_s=" + ",".join(f"{p[0]:.0f}" for p in parts) +
            " relayed_kib_s=" + ",".join(f"{p[1]:.0f}" for p in parts) +
            f" in_order={int(all(p[2] for p in parts))}"
            f" complete={int(all(p[3] for p in parts))}"
            f" dropped={sum(p[4] for p in parts)}"
            " not_arrived_kib=" + ",".join(f"{p[5]:.0f}" for p in parts))
    print(result, flush=True)
    for sock in list(slow) + [s.sock for s in streamers] + ([reader_sock] if reader_sock else []):
        sock.close()


if __name__ == "__main__":
    main()
