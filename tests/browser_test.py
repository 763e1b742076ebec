# SPDX-License-Identifier: GPL-3.0-or-later
"""The chat page in a real browser: headless Chromium, driven by Selenium, against the real
server program. The page loads from the server, shows the client list, sends a typed line that
a TCP client receives, shows a TCP client's line as text, wraps long lines under their text and
sets the student's own apart, connects again by itself after the server was restarted (counting
down to it), stays away after the teacher's disconnect or a refusal by the limit per address
until the student asks, and keeps up with a flood of lines: it shows many in one update, still
takes typed lines, and shows the newest line once the flood ends.

usage: python3 browser_test.py SERVER_PROGRAM [SCREENSHOT_FOLDER]
Exits 77 (skipped) where Chromium, its driver or Selenium is missing or cannot start.
"""

import os
import re
import shutil
import signal
import socket
import selectors
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

SKIPPED = 77
PAGE = "http://127.0.0.1:8080/"
WAIT_S = 15


def skip(reason):
    print(f"SKIP: {reason}")
    sys.exit(SKIPPED)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    skip("python3-selenium is not installed")


def wait_until(what, condition, seconds=WAIT_S):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out waiting for {what}")


class Server:
    """The server program, copied into a folder of its own, headless, as a teacher runs it: the
    test types into its console and reads the console's lines. One client per address."""

    def __init__(self, program):
        self.folder = tempfile.mkdtemp(prefix="chat-browser-")
        self.program = os.path.join(self.folder, os.path.basename(program))
        shutil.copy2(program, self.program)
        with open(os.path.join(self.folder, "Chat.ini"), "w", encoding="ascii") as settings:
            settings.write("[Server]\nMaxClientsPerAddress=1\n")
        self.process = None
        self.lines = []
        self.lock = threading.Lock()

    def start(self):
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                           XDG_DATA_HOME=os.path.join(self.folder, "data"),
                           XDG_CONFIG_HOME=os.path.join(self.folder, "config"))
        self.process = subprocess.Popen([self.program], cwd=self.folder, env=environment,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        threading.Thread(target=self.read_console, args=(self.process.stdout,),
                         daemon=True).start()
        wait_until("the web port", lambda: port_open(8080))

    def read_console(self, stream):
        for line in stream:
            with self.lock:
                self.lines.append(line.decode("utf-8", "replace").rstrip("\n"))

    def console(self):
        with self.lock:
            return list(self.lines)

    def type(self, line):
        self.process.stdin.write(line.encode() + b"\n")
        self.process.stdin.flush()

    def joins(self, address):
        """How many times a client from the address joined, by the console's lines."""
        pattern = re.compile(r"Client " + re.escape(address) + r"\S* joined")
        return sum(1 for line in self.console() if pattern.search(line))

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if self.process:
            self.process.stdin.close()
        self.process = None

    def remove(self):
        self.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


def port_open(port):
    with socket.socket() as probe:
        probe.settimeout(0.2)
        return probe.connect_ex(("127.0.0.1", port)) == 0


class TcpClient:
    """A desktop client as the protocol sees it: bytes in, bytes out, from 127.0.0.2."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.2", 0))
        self.socket.connect(("127.0.0.1", 1024))
        self.socket.settimeout(0.1)
        self.received = b""

    def wait_for(self, expected):
        def arrived():
            try:
                chunk = self.socket.recv(65536)
                self.received += chunk
            except socket.timeout:
                pass
            return expected in self.received
        wait_until(repr(expected), arrived)

    def send(self, data):
        self.socket.sendall(data)

    def close(self):
        self.socket.close()


class FloodingStudent:
    """One flooding student's connection: what waits to be sent, and whether the server has
    relayed the student's newest line yet (its echo came back)."""

    def __init__(self, address):
        self.socket = socket.socket()
        self.socket.bind((address, 0))
        self.socket.connect(("127.0.0.1", 1024))
        self.socket.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.socket.setblocking(False)
        self.pending = b""
        self.newest = None
        self.echoed = True
        self.tail = b""

    def say(self, line):
        self.pending += line
        self.newest = line
        self.echoed = False
        self.push()

    def push(self):
        try:
            self.pending = self.pending[self.socket.send(self.pending):]
        except BlockingIOError:
            pass

    def receive(self):
        try:
            data = self.socket.recv(1 << 16)
        except BlockingIOError:
            return
        if not data:
            raise AssertionError("the server closed a flooding student")
        # The newest line's echo, however the reads split it.
        window = self.tail + data
        if self.newest is not None and self.newest in window:
            self.echoed = True
        self.tail = window[-256:]

    def relayed(self):
        return not self.pending and self.echoed


class Flood(threading.Thread):
    """Students from addresses of their own (127.0.0.3 ...) sending numbered lines as fast as
    the server takes them, round the class, and reading everything the server sends them. It
    stops when told or after its bound; once the server has relayed all of it, the first
    student sends one last line."""

    LAST_LINE = b"the last line of the flood"

    def __init__(self, students=8, lines_per_second=1000, seconds=90):
        super().__init__(daemon=True)
        self.students = students
        self.lines_per_second = lines_per_second
        self.seconds = seconds
        self.sent = 0
        self.error = None
        self.halt = threading.Event()
        self.done = threading.Event()

    def run(self):
        selector = selectors.DefaultSelector()
        students = []
        try:
            for number in range(self.students):
                student = FloodingStudent(f"127.0.0.{3 + number}")
                selector.register(student.socket, selectors.EVENT_READ, student)
                students.append(student)
            start = time.monotonic()
            while not self.halt.is_set() and time.monotonic() - start < self.seconds:
                due = int((time.monotonic() - start) * self.lines_per_second)
                while self.sent < due:
                    student = students[self.sent % self.students]
                    if len(student.pending) > 65536:
                        break  # the server reads this student later: wait for it
                    student.say(b"line %d of the flood" % self.sent)
                    self.sent += 1
                self.pump(selector, students, 0.002)
            self.pump_until(selector, students, lambda: all(s.relayed() for s in students))
            students[0].say(self.LAST_LINE)
            self.pump_until(selector, students, students[0].relayed)
        except Exception as error:  # reported by the test's thread
            self.error = error
        finally:
            for student in students:
                student.socket.close()
            self.done.set()

    @staticmethod
    def pump(selector, students, timeout):
        for key, _ in selector.select(timeout):
            key.data.receive()
        for student in students:
            if student.pending:
                student.push()

    def pump_until(self, selector, students, condition):
        deadline = time.monotonic() + WAIT_S * 2
        while not condition():
            if time.monotonic() > deadline:
                raise AssertionError("the server did not relay the whole flood")
            self.pump(selector, students, 0.01)


def page_counts(driver):
    """How many lines reached the page and in how many updates its read area showed them."""
    counts = driver.execute_script(
        "const read = document.getElementById('read');"
        "const lines = read.querySelectorAll('#read > div > div');"
        "return [Number(read.dataset.arrived || 0), Number(read.dataset.updates || 0),"
        "        lines.length, lines.length ? lines[lines.length - 1].textContent : ''];")
    return {"arrived": counts[0], "updates": counts[1], "lines": counts[2], "last": counts[3]}


def check_flood(driver, student):
    """A flood of lines through the server: the page shows many in one update, its write area
    still takes keys and Enter still sends, and the newest line is there once the flood ends."""
    write = driver.find_element(By.ID, "write")
    write.clear()
    flood = Flood()
    flood.start()
    try:
        wait_until("the flood in the page", lambda: page_counts(driver)["arrived"] >= 500, 60)
        typed = "typed during the flood"
        write.send_keys(typed)
        wait_until("the typed keys", lambda: write.get_attribute("value") == typed)
        write.send_keys(Keys.ENTER)
        student.wait_for(b"C 127.000.000.001: " + typed.encode())
        # The flood was still on: more of it reaches the page after the typed line went out.
        during = page_counts(driver)["arrived"]
        wait_until("more of the flood", lambda: page_counts(driver)["arrived"] >= during + 500,
                   60)
    finally:
        flood.halt.set()
        assert flood.done.wait(WAIT_S * 5), "the flood did not end"
    assert flood.error is None, flood.error
    last = "C 127.000.000.003: " + Flood.LAST_LINE.decode()
    # Everything of the flood was relayed before its last line was sent: that is the newest.
    counts = wait_until("the flood's last line",
                        lambda: (lambda c: c if c["last"] == last else None)(page_counts(driver)),
                        60)
    # Fewer updates of the read area than lines that reached it; the line cap holds.
    assert counts["updates"] < counts["arrived"], counts
    assert counts["lines"] <= 5000, counts
    print(f"flood: {flood.sent} lines sent, {counts['arrived']} messages reached the page in "
          f"{counts['updates']} updates")


def start_browser():
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver_program = shutil.which("chromedriver")
    if not chromium or not driver_program:
        skip("chromium or chromedriver is not installed")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1024,700", "--lang=en"):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    try:
        return webdriver.Chrome(service=Service(driver_program), options=options)
    except Exception as error:  # a browser that cannot start here: not the page's fault
        skip(f"chromium does not start: {str(error).splitlines()[0]}")


def text_of(driver, element_id):
    return driver.find_element(By.ID, element_id).text


def list_entries(driver):
    return [item.text for item in driver.find_elements(By.CSS_SELECTOR, "#clients li")]


# A WebSocket of the test's own, put in before the page's script runs: the test plays the server
# and can send what a real server sends only in a lesson with a teacher at the window.
FAKE_SOCKET = """
window.__sent = [];
window.WebSocket = class {
  constructor(url) {
    this.url = url;
    this.readyState = 0;
    this.listeners = {};
    window.__socket = this;
    setTimeout(() => { this.readyState = 1; this.fire("open", {}); }, 0);
  }
  addEventListener(type, listener) { (this.listeners[type] ||= []).push(listener); }
  send(data) { window.__sent.push(data); }
  fire(type, event) { (this.listeners[type] || []).forEach((listener) => listener(event)); }
  deliver(text) { this.fire("message", {data: text}); }
};
window.WebSocket.OPEN = 1;
"""


# The page's own clock for its waits of a second and more, held by the test while
# window.__held is a list, and a count of the WebSockets the page opens.
PAGE_CLOCK = """
(() => {
  window.__held = null;
  window.__sockets = 0;
  const pageSetTimeout = window.setTimeout.bind(window);
  window.setTimeout = (callback, delay, ...rest) => {
    if (window.__held !== null && delay >= 1000) {
      window.__held.push(callback);
      return 0;
    }
    return pageSetTimeout(callback, delay, ...rest);
  };
  window.__runHeld = () => {
    const held = window.__held || [];
    window.__held = [];
    held.forEach((callback) => callback());
    return held.length;
  };
  const PageSocket = window.WebSocket;
  window.WebSocket = class extends PageSocket {
    constructor(...rest) {
      super(...rest);
      window.__sockets++;
    }
  };
})();
"""

LONG_OWN = ("I have finished the exercise on page 12, but the last question about the "
            "three-way handshake is not clear to me")
LONG_CLASSMATE = ("Look at the picture on page 13: the client sends SYN, the server answers "
                  "SYN-ACK, then the client sends ACK")


def status_of(driver):
    return text_of(driver, "status")


def check_phone_rows(driver):
    """On a phone's screen a long line wraps with its continuation under its text, not under
    its prefix, and the student's own lines look different from a classmate's."""
    rows = driver.execute_script("""
      const measure = (row) => {
        const text = row.firstChild;
        const range = document.createRange();
        const rectAt = (i) => {
          range.setStart(text, i);
          range.setEnd(text, i + 1);
          return range.getClientRects()[0];
        };
        const top = rectAt(0).top;
        let i = 1;
        while (i < text.length && rectAt(i).top <= top + 1) i++;
        return {wrapped: i < text.length, first: rectAt(0).left,
                continued: i < text.length ? rectAt(i).left : -1,
                text: rectAt(row.textContent.indexOf(': ') + 2).left,
                background: getComputedStyle(row).backgroundColor,
                border: getComputedStyle(row).borderLeftColor};
      };
      const rows = Array.from(document.querySelectorAll('#read .row'));
      const find = (start) => rows.filter((row) => row.textContent.startsWith(start)).pop();
      return [measure(find(arguments[0])), measure(find(arguments[1]))];
    """, "E 127.000.000.001: " + LONG_OWN, "C 127.000.000.002: " + LONG_CLASSMATE)
    for row in rows:
        assert row["wrapped"], row
        assert abs(row["continued"] - row["text"]) <= 1, row
        assert row["continued"] > row["first"] + 10, row
    own, classmate = rows
    assert (own["background"], own["border"]) != (classmate["background"],
                                                   classmate["border"]), rows


def check_countdown(driver):
    """The server has gone: the page, once connected, says the server is down, and counts
    down to its next try a second at a time."""
    down = "Server 127.0.0.1:8080 is down; connecting again in "
    wait_until("two seconds to go", lambda: status_of(driver) == down + "2 seconds ...")
    wait_until("one second to go", lambda: status_of(driver) == down + "1 second ...")


def check_teacher_disconnect(driver, server, student):
    """The teacher disconnects the browser at the console: the page says why, offers to connect
    again, and connects again only when asked."""
    read = driver.find_element(By.ID, "read")
    button = driver.find_element(By.ID, "reconnect")
    assert not button.is_displayed()
    joins = server.joins("127.000.000.001")
    sockets = driver.execute_script("return window.__sockets")
    driver.execute_script("window.__held = []")
    student.received = b""
    server.type("/kick 127.0.0.1")
    wait_until("the reason", lambda: status_of(driver) == "The teacher has disconnected you.")
    student.wait_for(b"#CommList127.000.000.002")
    assert "S 127.000.000.001: The teacher has disconnected you." in read.text, read.text
    assert list_entries(driver) == []
    assert button.is_displayed() and button.accessible_name == "Connect again"
    # The page's clock runs on past every wait: nothing was waiting to connect again.
    assert driver.execute_script("return window.__runHeld()") == 0
    # A line of the class after that is relayed, and the page, away, does not get it.
    student.send(b"while the page is away")
    student.wait_for(b"E 127.000.000.002: while the page is away")
    assert "while the page is away" not in read.text
    assert server.joins("127.000.000.001") == joins
    assert driver.execute_script("return window.__sockets") == sockets
    assert status_of(driver) == "The teacher has disconnected you."
    driver.execute_script("window.__held = null")
    # From the keyboard: Tab from the read area reaches the button, Enter connects once.
    driver.execute_script("document.getElementById('read').focus()")
    webdriver.ActionChains(driver).send_keys(Keys.TAB).perform()
    focused = driver.switch_to.active_element
    assert focused.get_attribute("id") == "reconnect", focused.get_attribute("id")
    focused.send_keys(Keys.ENTER)
    wait_until("the join", lambda: server.joins("127.000.000.001") == joins + 1)
    wait_until("the list", lambda: "127.000.000.001" in list_entries(driver))
    assert "connected to server 127.0.0.1:8080" in status_of(driver), status_of(driver)
    assert not button.is_displayed()
    assert driver.execute_script("return window.__sockets") == sockets + 1
    student.send(b"welcome back")
    wait_until("a line after connecting again",
               lambda: "C 127.000.000.002: welcome back" in read.text)


def check_second_page(driver, server):
    """A second page from the same address is refused by the limit per address and says so."""
    first = driver.current_window_handle
    driver.switch_to.new_window("tab")
    try:
        driver.get(PAGE)
        wait_until("the refusal",
                   lambda: status_of(driver) == "Too many connections from your address.")
        assert driver.find_element(By.ID, "reconnect").is_displayed()
        assert "S 127.000.000.001: Too many connections from your address." in \
            text_of(driver, "read")
        assert any("Client 127.000.000.001" in line and "refused" in line
                   for line in server.console())
    finally:
        driver.close()
        driver.switch_to.window(first)


def check_icon():
    with urllib.request.urlopen(PAGE + "favicon.ico", timeout=WAIT_S) as answer:
        assert answer.status == 200, answer.status
        assert answer.headers["Content-Type"].startswith("image/"), answer.headers
        assert answer.read(4) == b"\0\0\1\0"


def check_page_mode(driver):
    """Page mode and the client list as the page reads them, with the test as the server."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": FAKE_SOCKET})
    driver.get(PAGE)
    wait_until("the fake connection",
               lambda: driver.execute_script("return !!window.__socket && "
                                             "window.__socket.readyState === 1"))

    def deliver(text):
        driver.execute_script("window.__socket.deliver(arguments[0])", text)

    def captions():
        return [text_of(driver, name) for name in ("title", "write-caption", "read-caption")]

    read = driver.find_element(By.ID, "read")
    write = driver.find_element(By.ID, "write")
    # Comma text as a client reads it: quoted entries, blanks and commas between entries.
    deliver('#CommList"a b",c,,d e')
    assert list_entries(driver) == ["a b", "c", "", "d", "e"], list_entries(driver)
    # With more than one client listed, a page-on marker is text.
    deliver("#EchoEcho")
    # Lines are shown with the next frame.
    wait_until("the marker as a line", lambda: read.text.endswith("#EchoEcho"))
    assert captions()[0] == "Chat-Client"

    deliver("#CommList127.000.000.002")
    deliver("#EchoEcho")
    assert captions() == ["Page-Client", "Write Page to Server", "Read Page from Server:"], \
        captions()
    assert read.text == ""
    assert read.get_attribute("aria-live") == "off"
    # The write area goes to the server whole on every change, lines joined by CR LF; Enter
    # sends no line.
    write.send_keys("abc", Keys.ENTER, "def")
    sent = driver.execute_script("return window.__sent")
    assert sent == ["a", "ab", "abc", "abc\r\n", "abc\r\nd", "abc\r\nde", "abc\r\ndef"], sent
    # The teacher's page replaces the read area, as text.
    deliver("teacher\r\n<i>page</i>")
    assert read.text == "teacher\n<i>page</i>", read.text
    assert not driver.find_elements(By.CSS_SELECTOR, "#read i")

    deliver("#EchoOfOf")
    assert captions()[0] == "Chat-Client"
    assert read.get_attribute("aria-live") == "polite"
    deliver("C 127.000.000.002: after the page")
    wait_until("the line after the page",
               lambda: read.text.endswith("C 127.000.000.002: after the page"))
    assert read.text.startswith("teacher\n<i>page</i>"), read.text


def check_read_area_bounds(driver):
    """With the test as the server: what arrives in one go is one update, the read area keeps
    the newest 5,000 lines and at most 4 Mi characters, and the oldest leave first."""
    def deliver_many(script):
        driver.execute_script("const deliver = (t) => window.__socket.deliver(t);" + script)

    def state():
        return page_counts(driver) | driver.execute_script(
            "const lines = document.querySelectorAll('#read > div > div');"
            "return {first: lines.length ? lines[0].textContent : '',"
            "        characters: Array.from(lines).reduce((n, line) =>"
            "                                             n + line.textContent.length, 0)};")

    before = page_counts(driver)
    deliver_many("for (let i = 0; i < 6000; i++) deliver('line ' + i);")
    wait_until("the 6,000 lines",
               lambda: page_counts(driver)["arrived"] == before["arrived"] + 6000)
    now = state()
    # One task's lines, one update; only the newest 5,000 ever reached the read area.
    assert now["updates"] == before["updates"] + 1, (before, now)
    assert (now["lines"], now["first"], now["last"]) == (5000, "line 1000", "line 5999"), now
    deliver_many("for (let i = 6000; i < 6010; i++) deliver('line ' + i);")
    wait_until("ten more", lambda: page_counts(driver)["last"] == "line 6009")
    now = state()
    assert (now["lines"], now["first"]) == (5000, "line 1010"), now
    # Long lines: the newest that fit 4 Mi characters stay, with the short lines after them.
    deliver_many("for (const c of 'abc') deliver(c.repeat(1536 * 1024));"
                 "deliver('after the long ones');")
    wait_until("the long lines", lambda: page_counts(driver)["last"] == "after the long ones")
    now = state()
    assert now["lines"] == 3 and now["first"] == "b" * 1536 * 1024, \
        (now["lines"], now["first"][:10])
    assert now["characters"] <= 4 * 1024 * 1024, now["characters"]
    deliver_many("deliver('d'.repeat(1536 * 1024));")
    wait_until("one more long line", lambda: page_counts(driver)["last"] == "d" * 1536 * 1024)
    now = state()
    # The oldest long line made room; what came after it stays.
    assert now["lines"] == 3 and now["first"] == "c" * 1536 * 1024, now["lines"]
    # More than twice the bound waits at once (a tab in the background gets no frames): the
    # queue keeps only the newest that fit, and no older line is shown with a gap after it.
    before = page_counts(driver)
    deliver_many("deliver('small'); for (const c of 'efg') deliver(c.repeat(3 * 1024 * 1024));")
    wait_until("the longest lines",
               lambda: page_counts(driver)["arrived"] == before["arrived"] + 4)
    now = driver.execute_script(
        "const lines = document.querySelectorAll('#read > div > div');"
        "return [lines.length, lines[0].textContent.length, lines[0].textContent[0]];")
    assert now == [1, 3 * 1024 * 1024, "g"], now


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    shots = sys.argv[2] if len(sys.argv) > 2 else None
    server = Server(sys.argv[1])
    driver = None
    student = None
    try:
        server.start()
        student = TcpClient()
        driver = start_browser()
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAGE_CLOCK})
        driver.get(PAGE)

        # The list shows everybody, in the order they joined; the status says connected.
        wait_until("the client list",
                   lambda: list_entries(driver) == ["127.000.000.002", "127.000.000.001"])
        assert "connected to server 127.0.0.1:8080" in text_of(driver, "status"), \
            text_of(driver, "status")
        student.wait_for(b"#CommList127.000.000.002,127.000.000.001")

        # Screen readers: the write area is labelled, new lines are announced.
        write = driver.find_element(By.ID, "write")
        label = driver.find_element(By.CSS_SELECTOR, "label[for=write]")
        assert label.text == "Write Line to other Clients:", label.text
        read = driver.find_element(By.ID, "read")
        assert read.get_attribute("role") == "log"
        assert read.get_attribute("aria-live") == "polite"

        # Enter sends the typed line; the TCP client gets it, the page shows the echo.
        write.send_keys("hello from chromium \u00fc\u20ac")
        write.send_keys(Keys.ENTER)
        student.wait_for("C 127.000.000.001: hello from chromium \u00fc\u20ac".encode("cp1252"))
        wait_until("the echo", lambda: "E 127.000.000.001: hello from chromium \u00fc\u20ac"
                   in read.text)
        # Text beyond Windows-1252 travels as UTF-8 both ways, shown exactly as written.
        write.send_keys("\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u2713", Keys.ENTER)
        student.wait_for("C 127.000.000.001: \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \u2713"
                         .encode("utf-8"))
        student.send("\u041f\u0440\u0438\u0432\u0435\u0442, \u4f60\u597d \U0001f600".encode("utf-8"))
        wait_until("a classmate's line in three scripts",
                   lambda: "C 127.000.000.002: \u041f\u0440\u0438\u0432\u0435\u0442, \u4f60\u597d "
                   "\U0001f600" in read.text)
        student.send(b"Page 12 is done, what next?")
        wait_until("a classmate's line",
                   lambda: "C 127.000.000.002: Page 12 is done, what next?" in read.text)
        write.send_keys(LONG_OWN, Keys.ENTER)
        wait_until("the long echo", lambda: "E 127.000.000.001: " + LONG_OWN in read.text)
        student.send(LONG_CLASSMATE.encode())
        wait_until("a classmate's long line",
                   lambda: "C 127.000.000.002: " + LONG_CLASSMATE in read.text)
        if shots:
            driver.save_screenshot(os.path.join(shots, "browser-page.png"))
        # A phone's screen.
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 1,
                                "mobile": True})
        wait_until("the phone's width",
                   lambda: driver.execute_script("return window.innerWidth") == 390)
        if shots:
            driver.save_screenshot(os.path.join(shots, "browser-page-phone.png"))
        check_phone_rows(driver)
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        check_icon()

        # Shift+Enter breaks the line without sending it; the Enter after it sends only the line
        # after the break.
        write.send_keys("not yet")
        write.send_keys(Keys.SHIFT, Keys.ENTER)
        write.send_keys("now", Keys.ENTER)
        student.wait_for(b"C 127.000.000.001: now")
        assert b"not yet" not in student.received

        # A TCP client's line is shown as text: markup in it never becomes markup.
        student.send(b"<b id=injected>bold</b> & <img src=x onerror=alert(1)>")
        wait_until("the student's line",
                   lambda: "C 127.000.000.002: <b id=injected>bold</b> & <img src=x "
                           "onerror=alert(1)>" in read.text)
        assert not driver.find_elements(By.ID, "injected")
        assert not driver.find_elements(By.CSS_SELECTOR, "#read img, #read b")

        # Nothing was loaded from anywhere but the server, and nothing was blocked.
        resources = driver.execute_script(
            "return performance.getEntriesByType('resource').map(e => e.name)")
        assert all(name.startswith(("http://127.0.0.1:8080/", "ws://127.0.0.1:8080/"))
                   for name in resources), resources
        problems = [entry["message"] for entry in driver.get_log("browser")
                    if entry["level"] == "SEVERE" and "favicon" not in entry["message"]]
        assert not problems, problems

        # The server goes away: the page says so and empties the list.
        student.close()
        student = None
        server.stop()
        wait_until("the server gone", lambda: "is down" in text_of(driver, "status"))
        assert list_entries(driver) == []
        check_countdown(driver)
        # It comes back: the page connects again by itself.
        server.start()
        wait_until("the page back", lambda: list_entries(driver) == ["127.000.000.001"],
                   seconds=30)
        assert "connected to server" in text_of(driver, "status")
        write.send_keys("back again", Keys.ENTER)
        wait_until("the echo after the restart",
                   lambda: "E 127.000.000.001: back again" in read.text)
        student = TcpClient()
        student.wait_for(b"#CommList")
        check_teacher_disconnect(driver, server, student)
        check_second_page(driver, server)
        check_flood(driver, student)
        check_page_mode(driver)
        check_read_area_bounds(driver)
        print("PASS: the page chats, shows text as text, wraps lines under their text, comes "
              "back after a restart, stays away after a disconnect or refusal until asked, keeps "
              "up with a flood, and mirrors pages")
        return 0
    finally:
        if driver:
            driver.quit()
        if student:
            student.close()
        server.remove()


if __name__ == "__main__":
    sys.exit(main())
