#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca says of the lesson while a student writes: new lines and the status's news.

Started by screen_reader_speech.sh inside a session bus of its own, with DISPLAY on the real
test display. Orca runs there without a speech server and writes what it would say to its debug
log ("SPEECH OUTPUT: '...'"). A client window (Ombrelin) connects to a server window (Tarquand);
raw students send lines; Orca must speak each line with its sender and each new status, and the
focus must stay in the write area."""

import os
import pty
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import tty

from accessibility_tree import (SKIPPED, WAIT_S, Program, check, failures, find, focused,
                                keys, start_accessibility_bus, wait_for)

FLOOD_LINES = 40


class Orca:
    """Orca with preferences and a home of its own, no speech server, its debug log read as it
    comes: Orca writes it to a terminal of ours (a file would hold the newest lines back in its
    buffer)."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="chat-orca-")
        home = os.path.join(self.folder, "home")
        os.makedirs(home)
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                           XDG_CACHE_HOME=os.path.join(home, ".cache"))
        self.terminal, self.terminal_end = pty.openpty()
        tty.setraw(self.terminal_end)
        self.chunks = []
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self.read_log, daemon=True)
        self.reader.start()
        # Without a speech server Orca still logs each utterance; no speech daemon is started.
        self.process = subprocess.Popen(
            ["orca", "--debug-file=" + os.ttyname(self.terminal_end),
             "-u", os.path.join(self.folder, "prefs"),
             "-d", "speech", "-d", "braille", "-d", "main-window", "-d", "splash-window"],
            env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)

    def read_log(self):
        while True:
            try:
                chunk = os.read(self.terminal, 65536)
            except OSError:  # the terminal closed
                return
            if not chunk:
                return
            with self.lock:
                self.chunks.append(chunk)

    def log(self):
        with self.lock:
            return b"".join(self.chunks).decode("utf-8", errors="replace")

    def spoken(self):
        """Everything Orca said so far, one utterance per entry."""
        return re.findall(r"SPEECH OUTPUT: '(.*?)'", self.log(), re.S)

    def focus(self):
        """Where Orca holds the focus to be, as it last logged it."""
        found = re.findall(r"locusOfFocus: \[(.*?)\]", self.log())
        return found[-1] if found else None

    def wait_to_say(self, *parts, timeout=WAIT_S):
        """The first utterance that holds every part, once Orca says it."""
        return wait_for(lambda: next((said for said in self.spoken()
                                      if all(part in said for part in parts)), None), timeout)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.terminal_end)
        self.reader.join(WAIT_S)
        os.close(self.terminal)
        kept = os.environ.get("CHAT_ORCA_LOG")
        if kept:
            with open(kept, "w") as copy:
                copy.write(self.log())
        shutil.rmtree(self.folder, ignore_errors=True)


def student(address, line=None):
    """A raw TCP student from its own loopback address, with a line if one is given."""
    connection = socket.socket()
    connection.settimeout(WAIT_S)
    connection.bind((address, 0))
    connection.connect(("127.0.0.1", 1024))
    if line:
        connection.sendall(line.encode())
    return connection


def client_window(orca):
    client = Program("Ombrelin")
    try:
        app = client.app
        check(app is not None, "Ombrelin shows in the accessibility tree")
        if app is None:
            return []
        write = find(app, "text", "Write Line to other Clients:")
        keys("Ombrelin", "alt+c")
        check(wait_for(lambda: find(app, "text", "Address:"), 10) is not None,
              "Alt+C opens the address dialog")
        keys("Server to connect to", "ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "50", "127.0.0.1"], check=False,
                       timeout=WAIT_S)
        keys("Server to connect to", "Return")
        said = orca.wait_to_say("Client is connected to server")
        check(said is not None, "Orca says the client's new status: %r" % said)
        check(wait_for(lambda: focused(write), WAIT_S) is not None,
              "the write area has the focus once connected")

        # As netcat sends it: the line break brings an empty row, which Orca need not say.
        students = [student("127.0.0.2", "hello class\n")]
        said = orca.wait_to_say("C 127.000.000.002: hello class")
        check(said is not None and said.count("127.000.000.002") == 1,
              "Orca says a student's line with its sender: %r" % said)
        check(focused(write) and orca.focus() == "text | Write Line to other Clients:",
              "the write area keeps the focus while Orca speaks: %r" % orca.focus())

        # A flood is told in a few utterances, the last of them with the count.
        flood = socket.socket()
        students.append(flood)
        flood.settimeout(WAIT_S)
        flood.bind(("127.0.0.3", 0))
        flood.connect(("127.0.0.1", 1024))
        flood.sendall(b"\r\n".join(b"flood %d" % n for n in range(1, FLOOD_LINES + 1)))
        said = orca.wait_to_say("flood %d" % FLOOD_LINES)
        told = [s for s in orca.spoken() if "flood " in s]
        check(said is not None and "new lines" in said,
              "Orca says the newest line of a flood with the count: %r" % said)
        check(0 < len(told) < FLOOD_LINES // 4,
              "a flood of %d lines is told in a few utterances: %d" % (FLOOD_LINES, len(told)))
        check(focused(write), "the write area keeps the focus after the flood")

        # A line beyond the code page travels as UTF-8: Orca and the read area have it as written.
        words = "\u041f\u0440\u0438\u0432\u0435\u0442, \u4f60\u597d"
        students.append(student("127.0.0.5", words))
        said = orca.wait_to_say("C 127.000.000.005: " + words)
        check(said is not None, "Orca says a line in two scripts as written: %r" % said)
        read = find(app, "text", "Read Lines from all Clients:")
        check(read is not None and ("C 127.000.000.005: " + words)
              in read.queryText().getText(0, -1), "the client's read area holds it as written")
        return students
    finally:
        # The server tells its window that the client left; the students stay until the end.
        client.close()


def server_window(orca, server):
    keys("Tarquand", "alt+v", "w")
    app = server.app
    write = wait_for(lambda: find(app, "text", "Write Server-Line to all Clients:"), 10)
    check(write is not None and wait_for(lambda: focused(write), WAIT_S) is not None,
          "the server's write area has the focus")
    joined = student("127.0.0.4")
    said = orca.wait_to_say("connected to Client: 127.0.0.4")
    check(said is not None, "Orca says that a student joined the server: %r" % said)
    joined.sendall(b"a question")
    said = orca.wait_to_say("C 127.000.000.004: a question")
    check(said is not None, "Orca says a student's line in the server window: %r" % said)
    check(write is not None and focused(write) and
          orca.focus() == "text | Write Server-Line to all Clients:",
          "the server's write area keeps the focus: %r" % orca.focus())
    return [joined]


def main():
    launcher = start_accessibility_bus()
    if launcher is None:
        return SKIPPED
    orca = Orca()
    students = []
    server = None
    try:
        if wait_for(lambda: "Startup complete" in orca.log() or orca.process.poll() is not None,
                    3 * WAIT_S) is None or orca.process.poll() is not None:
            print("FAIL Orca did not start: %s" % orca.log()[-2000:])
            return 1
        server = Program("Tarquand")
        check(server.app is not None, "Tarquand shows in the accessibility tree")
        if server.app is not None:
            students += client_window(orca)
            students += server_window(orca, server)
    finally:
        for connection in students:
            connection.close()
        if server is not None:
            server.close()
        orca.close()
        launcher.terminate()
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
