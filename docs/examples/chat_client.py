#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A small chat client for the classroom chat (the server Tarquand or Fendrake).

Start it with the address that the teacher's server shows in its box "my IP-Address":

    python3 chat_client.py 192.168.1.10

Everything the server sends is printed; every line you type is sent when you press Enter.
Ctrl+D (end of input) or Ctrl+C ends it. Only Python's standard library is used.
docs/protocol.md explains every byte that travels; this file follows it step by step.
"""

import argparse
import codecs
import re
import select
import socket
import sys
import threading

PORT = 1024  # the chat's port, fixed at both ends
PAGE_ON = b"#EchoEcho"  # the server switches page mode on
PAGE_OFF = b"#EchoOfOf"  # ... and off; every connection starts with one of the two
CLIENT_LIST = b"#CommList"  # followed directly by the client list as comma text
MAX_LINE = 4096  # the real client cuts a typed line to this many characters
CODE_PAGE = "cp1252"  # Windows-1252: one byte per character; other text travels as UTF-8

# An endpoint text: three digits per octet, and "/" with five port digits when the server
# shows ports. It always has this fixed form, which lets us find where a client list ends.
ENDPOINT = rb"\d{3}\.\d{3}\.\d{3}\.\d{3}(?:/\d{5})?"
LIST_ENTRIES = re.compile(rb"(?:" + ENDPOINT + rb"(?:," + ENDPOINT + rb")*)?")
# The server writes these words in chat text with a blank after the "#", so wherever they
# stand in what we read, they are the server's own.
MARKER = re.compile(re.escape(PAGE_ON) + b"|" + re.escape(PAGE_OFF) + b"|" + re.escape(CLIENT_LIST))
# The head of a relayed line: origin letter, blank, endpoint text, maybe " (muted)", colon, blank.
LINE_HEAD = re.compile(rb"[CES] " + ENDPOINT + rb"(?: \(muted\))?: ")
# How long an unfinished marker or list waits for the rest of it (see split_messages).
HELD_WAIT = 0.3


def _keep_undefined_bytes(error):
    # Windows-1252 leaves five byte values undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). Python
    # refuses them; Windows and the real client keep them as the characters U+0081 and so on.
    if isinstance(error, UnicodeDecodeError):
        return chr(error.object[error.start]), error.start + 1
    character = error.object[error.start]
    if isinstance(error, UnicodeEncodeError) and ord(character) in (0x81, 0x8D, 0x8F, 0x90, 0x9D):
        return bytes([ord(character)]), error.start + 1
    raise error


codecs.register_error("chat-keep-bytes", _keep_undefined_bytes)


def decode_message(data):
    """One message's bytes as text: UTF-8 when they are valid UTF-8 and hold a byte of 0x80 or
    above, otherwise Windows-1252.

    >>> decode_message(b"Gr\\xfc\\xdfe \\x80 \\x81")
    'Grüße € \\x81'
    >>> decode_message(b"\\xd0\\x9f\\xd1\\x80\\xd0\\xb8 \\xe2\\x82\\xac")
    'При €'
    """
    if any(byte >= 0x80 for byte in data):
        try:
            return data.decode("utf-8")
        except UnicodeDecodeError:
            pass
    return data.decode(CODE_PAGE, errors="chat-keep-bytes")


def decode(data):
    """Bytes from the server as text. Lines that one read glued together may differ in their
    encoding, so each relayed line, from its head to the next, is decoded on its own.

    >>> decode(b"C 127.000.000.002: Gr\\xfc\\xdfC 127.000.000.003: \\xc5\\x82")
    'C 127.000.000.002: GrüßC 127.000.000.003: ł'
    """
    starts = [m.start() for m in LINE_HEAD.finditer(data) if m.start() > 0] + [len(data)]
    text, begin = "", 0
    for start in starts:
        text += decode_message(data[begin:start])
        begin = start
    return text


def encode_line(line):
    """What the real client sends for a typed line: no line break, at most 4096 characters,
    in Windows-1252 when it holds every character, otherwise the whole line in UTF-8.

    >>> encode_line("Grüße\\n")
    b'Gr\\xfc\\xdfe'
    >>> encode_line("日本 €\\r\\n")
    b'\\xe6\\x97\\xa5\\xe6\\x9c\\xac \\xe2\\x82\\xac'
    >>> len(encode_line("x" * 5000))
    4096
    >>> encode_line("\\x81")
    b'\\x81'
    """
    line = line.removesuffix("\n").removesuffix("\r")[:MAX_LINE]
    try:
        return line.encode(CODE_PAGE, errors="chat-keep-bytes")
    except UnicodeEncodeError:
        return line.encode("utf-8", errors="replace")


def printable(text):
    """Text as it is safe to print: CR LF becomes a line break, other control characters are
    shown as escapes, so that nobody's bytes can steer your terminal.

    >>> printable("one\\r\\ntwo\\x1b[2J")
    'one\\ntwo\\\\x1b[2J'
    """
    text = text.replace("\r\n", "\n")
    return "".join(
        c if c in "\n\t" or not (ord(c) < 32 or 127 <= ord(c) < 160) else "\\x%02x" % ord(c)
        for c in text
    )


def _follows(data, form):
    """True when data is the start of a text of the form, where "d" stands for a digit."""
    return len(data) <= len(form) and all(
        (48 <= byte <= 57) if part == "d" else byte == ord(part) for byte, part in zip(data, form))


ADDRESS_FORM = "ddd.ddd.ddd.ddd"


def _marker_cut(text):
    """True when the text ends with the first bytes of a marker: TCP may have cut it."""
    return any(marker.startswith(text[-n:]) for marker in (PAGE_ON, PAGE_OFF, CLIENT_LIST)
               for n in range(1, min(len(text), len(PAGE_ON) - 1) + 1))


def _list_cut(rest, entries):
    """True when the bytes behind a list's entries could still become a further entry or the
    last entry's port: the read ended there, and the rest of the list may come."""
    if not entries:
        return _follows(rest, ADDRESS_FORM)
    return _follows(rest, "," + ADDRESS_FORM) or (
        len(entries[-1]) == len(ADDRESS_FORM) and _follows(rest, "/ddddd"))


def split_messages(data, listed, more=True):
    """Takes what the server sent apart into messages. Markers and client lists can stand
    anywhere: the server sends each as a message of its own, but TCP keeps no boundaries, so
    several may arrive glued in one read, also behind or before a chat line. A list ends where
    its fixed-form entries end, so a line glued to it is still shown. A page-on marker counts
    only while the last list had at most one entry (page mode needs exactly one client).
    listed is the number of entries of the last list.

    When more may come (more=True), an unfinished marker or list at the end is held back:
    it is returned as the second value, to be put in front of the next read.

    Returns (events, held): events are ("page", True or False), ("clients", [entries]) and
    ("text", bytes).

    >>> split_messages(b"#EchoOfOf#CommList127.000.000.001,127.000.000.002C 1: hi", 0)
    ([('page', False), ('clients', ['127.000.000.001', '127.000.000.002']), ('text', b'C 1: hi')], b'')
    >>> split_messages(b"C 127.000.000.002: bye#CommList127.000.000.003", 2, more=False)
    ([('text', b'C 127.000.000.002: bye'), ('clients', ['127.000.000.003'])], b'')
    >>> split_messages(b"C 127.000.000.002: say # EchoEcho", 1)
    ([('text', b'C 127.000.000.002: say # EchoEcho')], b'')
    >>> split_messages(b"C 1: hi#Echo", 1)
    ([], b'C 1: hi#Echo')
    >>> split_messages(b"C 1: hi#CommList127.000.000.002", 1)
    ([('text', b'C 1: hi')], b'#CommList127.000.000.002')
    >>> split_messages(b"C 1: hi#EchoOfOf", 1)
    ([('text', b'C 1: hi'), ('page', False)], b'')
    """
    events = []
    start = 0  # where the text that is not yet an event begins
    at = 0
    while True:
        found = MARKER.search(data, at)
        if not found:
            break
        if found.group() == PAGE_ON and listed > 1:
            at = found.start() + 1  # a page-on marker that cannot be meant: text
            continue
        if found.start() > start:
            events.append(("text", data[start:found.start()]))
        start = found.start()
        end = found.end()
        if found.group() == CLIENT_LIST:
            span = LIST_ENTRIES.match(data, end)
            entries = span.group().decode("ascii").split(",") if span.group() else []
            if more and _list_cut(data[span.end():], entries):
                break  # the list waits for its rest
            event = ("clients", entries)
            listed = len(entries)
            end = span.end()
        else:
            event = ("page", found.group() == PAGE_ON)
        events.append(event)
        start = at = end
    rest = data[start:]
    if more and (found or _marker_cut(rest)):
        return events, rest  # an unfinished list, or a text that may end in a cut marker
    if rest:
        events.append(("text", rest))
    return events, b""


def print_messages(connection, out):
    """Prints what the server sends until it closes the connection."""

    def show(text):
        print(text, file=out, flush=True)

    page_mode = False
    listed = 0
    held = b""
    while True:
        # Something held waits for its rest only a short time; then it is taken as it is.
        waited = held and not select.select([connection], [], [], HELD_WAIT)[0]
        data = b"" if waited else connection.recv(65536)
        closed = not waited and not data
        events, held = split_messages(held + data, listed, more=not (waited or closed))
        for kind, value in events:
            if kind == "page":
                if value != page_mode:
                    page_mode = value
                    show("[page mode on]" if page_mode else "[page mode off]")
            elif kind == "clients":
                listed = len(value)
                show("[clients: %s]" % ", ".join(value))
            elif page_mode:
                # In page mode the server sends its whole write area: it replaces the last page.
                show("[page]\n" + printable(decode(value)))
            else:
                show(printable(decode(value)))
        if closed:
            break
    show("[the server closed the connection]")


def send_typed_lines(connection, lines):
    """Sends each typed line as the real client does; an empty line sends nothing. At the end
    of the input it tells the server that nothing more comes, and the server closes."""
    try:
        for line in lines:
            data = encode_line(line)
            if data:
                connection.sendall(data)
        connection.shutdown(socket.SHUT_WR)
    except OSError:
        pass  # the server has gone; print_messages says so


def main(argv):
    parser = argparse.ArgumentParser(description="A small client for the classroom chat.")
    parser.add_argument("server", help="the server's address, as its box 'my IP-Address' shows it")
    parser.add_argument("port", nargs="?", type=int, default=PORT, help="the port (1024)")
    parser.add_argument("--source", metavar="ADDRESS",
                        help="our own address to connect from, such as 127.0.0.2 to play a "
                             "second host on the same machine")
    arguments = parser.parse_args(argv)
    source = (arguments.source, 0) if arguments.source else None
    try:
        connection = socket.create_connection((arguments.server, arguments.port), timeout=10,
                                              source_address=source)
    except OSError as error:
        print("Cannot connect to %s port %d: %s" % (arguments.server, arguments.port, error),
              file=sys.stderr)
        return 1
    connection.settimeout(None)
    # Send each line at once, as the real client does, so that two quick lines are not joined
    # into one by our own side.
    connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    typing = threading.Thread(target=send_typed_lines, args=(connection, sys.stdin), daemon=True)
    typing.start()
    try:
        print_messages(connection, sys.stdout)
    except KeyboardInterrupt:
        pass
    except OSError as error:
        print("Connection lost: %s" % error, file=sys.stderr)
        return 1
    finally:
        connection.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
