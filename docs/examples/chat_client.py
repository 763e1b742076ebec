#!/usr/bin/env python3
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
import socket
import sys
import threading

PORT = 1024  # the chat's port, fixed at both ends
PAGE_ON = b"#EchoEcho"  # the server switches page mode on
PAGE_OFF = b"#EchoOfOf"  # ... and off; every connection starts with one of the two
CLIENT_LIST = b"#CommList"  # followed directly by the client list as comma text
MAX_LINE = 4096  # the real client cuts a typed line to this many characters
CODE_PAGE = "cp1252"  # Windows-1252: one byte per character

# An endpoint text: three digits per octet, and "/" with five port digits when the server
# shows ports. It always has this fixed form, which lets us find where a client list ends.
ENDPOINT = rb"\d{3}\.\d{3}\.\d{3}\.\d{3}(?:/\d{5})?"
LIST_MESSAGE = re.compile(CLIENT_LIST + rb"(" + ENDPOINT + rb"(?:," + ENDPOINT + rb")*)?")


def _keep_undefined_bytes(error):
    # Windows-1252 leaves five byte values undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D). Python
    # refuses them; Windows and the real client keep them as the characters U+0081 and so on.
    byte = error.object[error.start]
    return chr(byte), error.start + 1


codecs.register_error("chat-keep-bytes", _keep_undefined_bytes)


def decode(data):
    """Bytes from the server as text.

    >>> decode(b"Gr\\xfc\\xdfe \\x80 \\x81")
    'Grüße € \\x81'
    """
    return data.decode(CODE_PAGE, errors="chat-keep-bytes")


def encode_line(line):
    """What the real client sends for a typed line: no line break, at most 4096 characters,
    in Windows-1252. Characters that Windows-1252 does not have become "?".

    >>> encode_line("Grüße\\n")
    b'Gr\\xfc\\xdfe'
    >>> encode_line("日本 €\\r\\n")
    b'?? \\x80'
    >>> len(encode_line("x" * 5000))
    4096
    """
    line = line.removesuffix("\n").removesuffix("\r")
    return line[:MAX_LINE].encode(CODE_PAGE, errors="replace")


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


def read_message(data):
    """Takes one read from the server apart. Markers and client lists come only from the
    server, and only where a read begins or where another of them ends: the server sends each
    as a message of its own, but the protocol has no framing, so several may arrive glued in
    one read. Everything else is text: relayed lines, or a page in page mode. A list ends
    where its fixed-form entries end, so a line glued to it is still shown.

    Returns a list of events: ("page", True or False), ("clients", [entries]), ("text", bytes).

    >>> read_message(b"#EchoOfOf#CommList127.000.000.001,127.000.000.002")
    [('page', False), ('clients', ['127.000.000.001', '127.000.000.002'])]
    >>> read_message(b"#CommList127.000.000.001C 127.000.000.002: hi")
    [('clients', ['127.000.000.001']), ('text', b'C 127.000.000.002: hi')]
    >>> read_message(b"#CommList#EchoEcho")
    [('clients', []), ('page', True)]
    >>> read_message(b"C 127.000.000.002: say #EchoEcho")
    [('text', b'C 127.000.000.002: say #EchoEcho')]
    """
    events = []
    while data:
        if data.startswith(PAGE_ON) or data.startswith(PAGE_OFF):
            events.append(("page", data.startswith(PAGE_ON)))
            data = data[len(PAGE_ON):]
            continue
        found = LIST_MESSAGE.match(data)
        if found:
            entries = found.group(1)
            events.append(("clients", entries.decode("ascii").split(",") if entries else []))
            data = data[found.end():]
            continue
        events.append(("text", data))
        break
    return events


def print_messages(connection, out):
    """Prints what the server sends until it closes the connection."""

    def show(text):
        print(text, file=out, flush=True)

    page_mode = False
    while True:
        data = connection.recv(65536)
        if not data:
            break
        for kind, value in read_message(data):
            if kind == "page":
                if value != page_mode:
                    page_mode = value
                    show("[page mode on]" if page_mode else "[page mode off]")
            elif kind == "clients":
                show("[clients: %s]" % ", ".join(value))
            elif page_mode:
                # In page mode the server sends its whole write area: it replaces the last page.
                show("[page]\n" + printable(decode(value)))
            else:
                show(printable(decode(value)))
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
    arguments = parser.parse_args(argv)
    try:
        connection = socket.create_connection((arguments.server, arguments.port), timeout=10)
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
