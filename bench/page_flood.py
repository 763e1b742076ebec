#!/usr/bin/env python3
"""The browsers' page under a flood of lines: how long a key typed into its write area takes to
reach the screen while the class floods the chat at a given rate, and how long the page needs
to show the newest line once the flood ends.

usage: page_flood.py SERVER_PROGRAM [--rates 50,200,1000] [--seconds S] [--students N]
                     [--page FILE] [--keys-per-second K]

For each rate it starts the server program fresh in a folder of its own (headless, its Chat.ini
switching the fair share per sender off, so that the flood reaches the page at the rate asked
for), opens the page in headless Chromium, and lets N students from 127.0.0.3 ... send that many
lines a second in all, round the class, each line a send of its own. Meanwhile a key is typed into
the page's write area K times a second. The key's time to the screen is measured in the page:
from the key event's own time stamp (when the browser took the key in) to the end of the first
frame that shows it (a task posted from that frame's animation callback runs once the frame is
done). --page FILE serves that file instead of the server's page (to compare versions of it);
the server's content security policy is then not applied.

Needs Selenium (Debian's python3-selenium), chromium and chromedriver. Only 127.0.0.0/8 is used;
ports 1024 and 8080 must be free (run it in a private network namespace, see bench/README.md).
"""

import argparse
import os
import selectors
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.common.by import By

PAGE = "http://127.0.0.1:8080/"
LAST_LINE = b"the last line of the flood"

# Marks each key's time to the screen in the page itself.
MEASURE = """
window.__keys = [];
const write = document.getElementById("write");
let typed = 0;
write.addEventListener("keydown", (event) => { typed = event.timeStamp; }, true);
write.addEventListener("input", () => {
  const at = typed;
  requestAnimationFrame(() => {
    const after = new MessageChannel();
    after.port1.onmessage = () => window.__keys.push(performance.now() - at);
    after.port2.postMessage(0);
  });
});
"""


def wait_until(what, condition, seconds=30):
    value = wait_for(condition, seconds)
    if not value:
        raise SystemExit(f"timed out waiting for {what}")
    return value


def wait_for(condition, seconds):
    """The condition's first true value, or None once the seconds have passed."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    return None


def port_open(port):
    with socket.socket() as probe:
        probe.settimeout(0.2)
        return probe.connect_ex(("127.0.0.1", port)) == 0


class Server:
    def __init__(self, program):
        self.folder = tempfile.mkdtemp(prefix="chat-page-flood-")
        self.program = os.path.join(self.folder, os.path.basename(program))
        shutil.copy2(program, self.program)
        # The flood is to reach the page at the rate asked for, not at one student's share.
        with open(os.path.join(self.folder, "Chat.ini"), "w") as ini:
            ini.write("[Server]\r\nKeepTranscripts=0\r\nMaxLinesPerSecond=0\r\n"
                      "MaxBytesPerSecond=0\r\n")
        for port in (1024, 8080):
            if port_open(port):
                raise SystemExit(f"port {port} is taken: run in a private network namespace")
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen",
                           XDG_DATA_HOME=os.path.join(self.folder, "data"),
                           XDG_CONFIG_HOME=os.path.join(self.folder, "config"))
        self.process = subprocess.Popen([self.program], cwd=self.folder, env=environment,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        wait_until("the web port", lambda: port_open(8080))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


class Flood(threading.Thread):
    """N students sending `rate` lines a second in all, each line a send of its own, reading
    everything; it ends after `seconds` or when told, then the first sends LAST_LINE."""

    def __init__(self, students, rate, seconds):
        super().__init__(daemon=True)
        self.students = students
        self.rate = rate
        self.seconds = seconds
        self.sent = 0
        self.behind = 0
        self.ended_at = None
        self.halt = threading.Event()
        self.done = threading.Event()

    def run(self):
        selector = selectors.DefaultSelector()
        sockets = []
        for number in range(self.students):
            sock = socket.socket()
            sock.bind((f"127.0.0.{3 + number}", 0))
            sock.connect(("127.0.0.1", 1024))
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            sock.setblocking(False)
            selector.register(sock, selectors.EVENT_READ)
            sockets.append(sock)
        start = time.monotonic()
        try:
            while not self.halt.is_set() and time.monotonic() - start < self.seconds:
                due = int((time.monotonic() - start) * self.rate)
                while self.sent < due:
                    sock = sockets[self.sent % self.students]
                    try:
                        sock.send(b"line %d of the flood, sent at the rate asked for" % self.sent)
                    except BlockingIOError:
                        self.behind += 1  # the server reads this student later
                    self.sent += 1
                for key, _ in selector.select(0.001):
                    try:
                        key.fileobj.recv(1 << 16)
                    except BlockingIOError:
                        pass
            time.sleep(0.05)
            sockets[0].setblocking(True)
            sockets[0].sendall(LAST_LINE)
            self.ended_at = time.monotonic()
            # Everybody goes on reading until the page has the last line.
            while not self.halt.wait(0):
                for key, _ in selector.select(0.01):
                    try:
                        key.fileobj.recv(1 << 16)
                    except (BlockingIOError, OSError):
                        pass
        finally:
            for sock in sockets:
                sock.close()
            self.done.set()


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or shutil.which("chromium-browser")
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--window-size=1024,700", "--lang=en"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    # A page too busy to answer is asked again later.
    driver.set_script_timeout(10)
    return driver


def open_page(driver, path):
    """The server's page, or the file in its place at the server's address: the server's page
    is loaded with scripts off, then replaced by the file, whose script then runs alone."""
    if not path:
        driver.get(PAGE)
        return
    with open(path, encoding="utf-8") as page:
        html = page.read()
    driver.execute_cdp_cmd("Page.setBypassCSP", {"enabled": True})
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
    driver.get(PAGE)
    driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})
    driver.execute_script("document.open(); document.write(arguments[0]); document.close();",
                          html)


def page_state(driver):
    """The page's counts, its newest line and its keys measured; None while the page is too
    busy to answer (the driver gives up on a script after a while)."""
    try:
        return page_state_now(driver)
    except TimeoutException:
        return None


def page_state_now(driver):
    return driver.execute_script(
        "const read = document.getElementById('read');"
        "const block = read.lastElementChild;"
        "const line = block ? block.lastElementChild || block : null;"
        "return [Number(read.dataset.arrived || 0), Number(read.dataset.updates || 0),"
        "        line ? line.textContent : '', window.__keys ? window.__keys.length : 0];")


def type_key(driver):
    for kind in ("keyDown", "keyUp"):
        driver.execute_cdp_cmd("Input.dispatchKeyEvent",
                               {"type": kind, "key": "k", "code": "KeyK",
                                "windowsVirtualKeyCode": 75,
                                **({"text": "k", "unmodifiedText": "k"} if kind == "keyDown"
                                   else {})})


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def measure(program, rate, options):
    server = Server(program)
    driver = None
    flood = None
    try:
        driver = start_browser()
        open_page(driver, options.page)
        wait_until("the page connected",
                   lambda: "connected" in driver.find_element(By.ID, "status").text)
        driver.execute_script(MEASURE)
        write = driver.find_element(By.ID, "write")
        write.click()
        flood = Flood(options.students, rate, options.seconds)
        flood.start()
        warm_up = min(3, options.seconds / 4)
        time.sleep(warm_up)
        start_state = page_state(driver)
        started = time.monotonic()
        typed = 0
        frozen = False
        interval = 1 / options.keys_per_second
        next_key = started
        while time.monotonic() - started < options.seconds - warm_up - 1:
            if time.monotonic() >= next_key:
                # One character, never Enter: the write area only grows. A page that does not
                # take the key in time gets no more.
                try:
                    type_key(driver)
                except TimeoutException:
                    frozen = True
                    break
                typed += 1
                next_key += interval
            time.sleep(0.005)
        flood_state = page_state(driver)
        flood_seconds = time.monotonic() - started
        wait_until("the flood's end", lambda: flood.ended_at, options.seconds + 30)
        # A page that does not keep up may take very long for both: given up after a while.
        wait_for(lambda: (page_state(driver) or [0, 0, "", -1])[3] >= typed, options.give_up)
        final = wait_for(lambda: (page_state(driver) or [0, 0, ""])[2].endswith(
            LAST_LINE.decode()), options.give_up)
        caught_up = time.monotonic() - flood.ended_at if final else None
        keys = (page_state(driver) and driver.execute_script("return window.__keys")) or []
        counted = start_state and flood_state
        return {
            "rate": rate, "sent": flood.sent - flood.behind,
            "typed": f"{typed}{' (then no key taken)' if frozen else ''}",
            "page_per_s": (flood_state[0] - start_state[0]) / flood_seconds if counted else None,
            "updates_per_s":
                (flood_state[1] - start_state[1]) / flood_seconds if counted else None,
            "keys": len(keys), "p50": statistics.median(keys) if keys else None,
            "p95": percentile(keys, 0.95) if keys else None, "max": max(keys) if keys else None,
            "catch_up": caught_up,
        }
    finally:
        if flood:
            flood.halt.set()
            flood.done.wait(10)
        if driver:
            driver.quit()
        server.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--rates", default="50,200,1000")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--students", type=int, default=10)
    parser.add_argument("--keys-per-second", type=float, default=4)
    parser.add_argument("--page", help="serve this file instead of the server's page")
    parser.add_argument("--give-up", type=float, default=120,
                        help="seconds to wait for the keys and the newest line after the flood")
    options = parser.parse_args()

    def ms(value):
        return "-" if value is None else f"{value:.0f}"

    print("| lines/s asked | lines sent | messages at the page /s | page updates /s | keys "
          "typed / shown | key to screen p50 / p95 / max ms | newest line shown after the "
          "flood s |")
    print("|---:|---:|---:|---:|---|---|---:|")
    for rate in (int(text) for text in options.rates.split(",")):
        row = measure(options.program, rate, options)
        caught_up = (f"{row['catch_up']:.1f}" if row["catch_up"] is not None
                     else f"not within {options.give_up:.0f}")
        print(f"| {row['rate']} | {row['sent']} | {ms(row['page_per_s'])} | "
              f"{ms(row['updates_per_s'])} | {row['typed']} / {row['keys']} | {ms(row['p50'])} / "
              f"{ms(row['p95'])} / {ms(row['max'])} | {caught_up} |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
