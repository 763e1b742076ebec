#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The chat programs as a screen reader reads them, through the accessibility bus (AT-SPI).

Started by accessibility_tree.sh inside a session bus of its own, with DISPLAY on the real
test display. Each control a user works with must be named after its caption, the speed
buttons must be buttons with their pressed state, the status bar must show its panel texts
and tell of a change, and F6, Alt+C, View > Write To Clients and View > Lesson Transcripts must
move the focus."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Gio, GLib

SKIPPED = 77
WAIT_S = 20
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(find, timeout=WAIT_S):
    """Polls find() until it gives something other than None or False."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # the tree changes under us while a window opens or closes
            found = None
        if found:
            return found
        time.sleep(0.2)
    return None


def role(node):
    return node.getRoleName()


def states(node):
    return {pyatspi.stateToString(s) for s in node.getState().getStates()}


def find(root, role_names, name=None):
    """The first descendant with one of the roles, and the name if one is given."""
    if isinstance(role_names, str):
        role_names = (role_names,)
    return pyatspi.findDescendant(
        root, lambda n: n is not None and role(n) in role_names and (name is None or n.name == name))


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def application(name):
    def look():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        return None
    # A loaded machine may take a while to start a program and register it on the bus.
    found = wait_for(look, 3 * WAIT_S)
    if found is None:
        desktop = pyatspi.Registry.getDesktop(0)
        print("the bus knows: %r" % [desktop.getChildAtIndex(i).name
                                     for i in range(desktop.childCount)
                                     if desktop.getChildAtIndex(i) is not None], flush=True)
    return found


def keys(window_name, *sequence):
    """Types keys into the program's window as a person would (xdotool on the test display)."""
    try:
        subprocess.run(["xdotool", "search", "--sync", "--name", "^%s$" % window_name,
                        "windowactivate", "--sync"], check=False, timeout=WAIT_S,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        print("no window named %r to type into" % window_name, flush=True)
        return
    for index, key in enumerate(sequence):
        # A person presses the menu's letter once the menu shows; a busy machine may take longer.
        opens_menu = key.startswith("alt+") and index + 1 < len(sequence)
        shown = shown_windows(window_name) if opens_menu else 0
        subprocess.run(["xdotool", "key", "--clearmodifiers", key], check=False, timeout=WAIT_S)
        time.sleep(0.3)
        if opens_menu:
            wait_for(lambda: shown_windows(window_name) > shown, WAIT_S)


def shown_windows(window_name):
    """How many windows of the program show on the test display, its popup menus among them."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", window_name],
                           capture_output=True, text=True, check=False, timeout=WAIT_S)
    return len(found.stdout.split())


def focused(node):
    return node is not None and "focused" in states(node)


class Program:
    """One chat program started from a folder of its own, so its Chat.ini lands there."""

    def __init__(self, name):
        self.folder = tempfile.mkdtemp(prefix="chat-a11y-")
        path = os.path.join(self.folder, name)
        shutil.copy(os.path.join(os.environ["CHAT_PROGRAMS"], name), path)
        self.log = open(os.path.join(self.folder, "output.txt"), "w")
        self.process = subprocess.Popen([path], cwd=self.folder, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.app = application(name)
        if self.app is None:
            self.log.flush()
            with open(os.path.join(self.folder, "output.txt")) as output:
                print("%s said: %s" % (name, output.read()), flush=True)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=WAIT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.folder, ignore_errors=True)


def status_panels(app):
    bar = find(app, "status bar")
    if bar is None:
        return None, []
    return bar, [bar.getChildAtIndex(i) for i in range(bar.childCount)]


def client_window():
    program = Program("Fendrake")
    try:
        app = program.app
        check(app is not None, "Fendrake shows in the accessibility tree")
        if app is None:
            return
        write = find(app, "text", "Write Line to other Clients:")
        read = find(app, "text", "Read Lines from all Clients:")
        check(write is not None, "the write area is named after its caption")
        check(read is not None, "the read area is named after its caption")
        check(find(app, "list", "Clients at Server:") is not None,
              "the client list is named after its caption")
        combo = find(app, "combo box")
        check(combo is not None and "my IP-Address" in labelled_by(combo),
              "the address box is labelled by \"my IP-Address\"")
        connect = find(app, ("push button", "toggle button"), "Connect as Client")
        check(connect is not None and "showing" in states(connect),
              "the Connect speed button is a button named by its hint")
        check(connect is not None and not {"pressed", "checked"} & states(connect),
              "the Connect button is up before connecting")
        bar, panels = status_panels(app)
        check(bar is not None and len(panels) == 2 and all(role(p) == "label" for p in panels),
              "the status bar shows its two panels as labels")

        # F6 leads from the write area to the read area and back; Tab never reaches the
        # read area.
        keys("Fendrake", "Tab")
        check(wait_for(lambda: focused(write), 5) is not None, "Tab reaches the write area")
        keys("Fendrake", "F6")
        check(wait_for(lambda: focused(read), 5) is not None, "F6 moves to the read area")
        keys("Fendrake", "F6")
        check(wait_for(lambda: focused(write), 5) is not None, "F6 moves back to the write area")

        # The address dialog's edit box is named after its prompt.
        keys("Fendrake", "alt+c")
        edit = wait_for(lambda: find(app, "text", "Address:"), 10)
        check(edit is not None, "the address dialog's edit box is named \"Address:\"")
        keys("Server to connect to", "Escape")
    finally:
        program.close()


def server_window():
    program = Program("Tarquand")
    student = socket.socket()
    try:
        app = program.app
        check(app is not None, "Tarquand shows in the accessibility tree")
        if app is None:
            return
        listen = wait_for(lambda: find(app, ("push button", "toggle button"), "Listen as Server"))
        check(listen is not None, "the Listen speed button is a button named by its hint")
        check(wait_for(lambda: {"pressed", "checked"} <= states(listen), 10) is not None,
              "the Listen button reads as pressed while listening")
        bar, panels = status_panels(app)
        check(len(panels) == 2 and
              wait_for(lambda: panels[0].name == "Listening for Clients ...", 10) is not None,
              "status panel 0 reads \"Listening for Clients ...\"")

        # A client joins: the new text of panel 1 reaches the screen reader as an event.
        heard = []

        def on_name(event):
            try:
                if role(event.source) == "label" and role(event.source.parent) == "status bar":
                    heard.append(event.source.name)
            except Exception:
                pass

        pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
        loop_end = time.monotonic() + WAIT_S

        def join():
            student.connect(("127.0.0.1", 1024))
            return False

        def stop_when_heard():
            if heard or time.monotonic() > loop_end:
                pyatspi.Registry.stop()
                return False
            return True

        GLib.timeout_add(300, join)
        GLib.timeout_add(100, stop_when_heard)
        pyatspi.Registry.start()
        pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
        check(bool(heard) and heard[-1] != "", "a change of status panel 1 is told: %r" % heard)
        check(bool(heard) and panels[1].name == heard[-1], "status panel 1 reads the new text")
        # The student stays until the server ends: a student that leaves with unread bytes
        # resets the connection, and the server's box for that would take the keys below.

        # A student's line reaches the screen reader as text inserted into the read area.
        keys("Tarquand", "alt+v", "r")
        read = wait_for(lambda: find(app, "text", "Read Lines from all Clients:"), 10)
        inserted = []

        def on_insert(event):
            try:
                if event.source.name == "Read Lines from all Clients:":
                    inserted.append(event.any_data)
            except Exception:
                pass

        pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
        insert_end = time.monotonic() + WAIT_S

        def send_line():
            student.sendall(b"hello class\r\n")
            return False

        def stop_when_inserted():
            if any("hello class" in text for text in inserted) or time.monotonic() > insert_end:
                pyatspi.Registry.stop()
                return False
            return True

        GLib.timeout_add(300, send_line)
        GLib.timeout_add(100, stop_when_inserted)
        pyatspi.Registry.start()
        pyatspi.Registry.deregisterEventListener(on_insert, "object:text-changed:insert")
        check(read is not None and any("hello class" in text for text in inserted),
              "a new line in the read area is told as inserted text")
        # A line beyond the code page arrives as UTF-8 and reads exactly as the student wrote it.
        words = "\u041f\u0440\u0438\u0432\u0435\u0442, \u4f60\u597d \U0001f600"
        student.sendall(words.encode("utf-8"))
        check(read is not None and wait_for(
            lambda: "C 127.000.000.001: " + words in read.queryText().getText(0, -1), 10)
            is not None, "a line in three scripts reads as written")

        # The write area is hidden at start; View > Write To Clients shows it with the focus.
        keys("Tarquand", "alt+v", "w")
        write = wait_for(lambda: find(app, "text", "Write Server-Line to all Clients:"), 10)
        check(write is not None and wait_for(lambda: focused(write), 5) is not None,
              "View > Write To Clients gives the write area the focus")

        # Border Options: the width box and the colour panel are named; Alt+C opens the colour
        # dialog.
        keys("Tarquand", "alt+v", "b")
        width = wait_for(lambda: find(app, "text", "Border Width:"), 10)
        check(width is not None, "Border Options' width box is named \"Border Width:\"")
        colour = find(app, ("push button",), "Border Color:")
        check(colour is not None, "Border Options' colour panel is a button named \"Border Color:\"")
        frames_before = app.childCount
        keys("Border Options", "alt+c")
        check(wait_for(lambda: app.childCount > frames_before, 10) is not None,
              "Alt+C in Border Options opens the colour dialog")
        keys("Border Options", "Escape")

        # Border Options itself blocks the main window until it closes.
        keys("Border Options", "Escape")

        # View > Lesson Transcripts: the list of lessons is named after its caption and has the
        # focus; its buttons are named.
        keys("Tarquand", "alt+v", "t")
        lessons = wait_for(lambda: find(app, ("tree", "tree table", "table", "list"),
                                        "Lessons, newest first"), 10)
        check(lessons is not None and wait_for(lambda: focused(lessons), 5) is not None,
              "View > Lesson Transcripts gives the named list of lessons the focus")
        check(all(find(app, "push button", name) is not None
                  for name in ("Open", "Copy Path", "Close")),
              "the Lesson Transcripts window's buttons are named Open, Copy Path and Close")
        keys("Lesson Transcripts", "Escape")
    finally:
        program.close()
        student.close()


def start_accessibility_bus():
    """Starts the accessibility bus (it starts on request, and the programs find it only once it
    runs); None, said, where it cannot start."""
    try:
        launcher = subprocess.Popen([os.environ["AT_SPI_BUS_LAUNCHER"], "--launch-immediately"],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        wait_for(lambda: session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                           "GetAddress", None, None, 0, 2000, None))
    except Exception as error:
        print("SKIP: the accessibility bus cannot start: %s" % error)
        return None
    return launcher


def main():
    launcher = start_accessibility_bus()
    if launcher is None:
        return SKIPPED
    try:
        client_window()
        server_window()
    finally:
        launcher.terminate()
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
