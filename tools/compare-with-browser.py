#!/usr/bin/env python3
"""Plays a published Twine story in a real browser and in stagebook, side by side.

A published story carries its story format, so headless Chromium plays it as its author
meant. This follows the first link of every passage, in the browser (driven through the
DevTools protocol) and in `stagebook play --headless`, and compares at each step the
visible text and the links offered. It prints one line per step and the figures at the
end; --json FILE writes them as well.

    tools/compare-with-browser.py STORY.html [--stagebook build/stagebook] [--steps 20]

The browser's text is the passage as shown; lines made of links alone are left out of it,
as the game shows those as its options. Texts are compared with white space folded.
Needs Debian's chromium; uses nothing beyond Python's standard library.
"""

import argparse
import base64
import difflib
import http.client
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time


# ---- A WebSocket client, just enough for the DevTools protocol ------------------------

class WebSocket:
    def __init__(self, url):
        m = re.match(r"ws://([^/:]+):(\d+)(/.*)", url)
        if not m:
            raise ValueError("not a ws:// address: " + url)
        host, port, path = m.group(1), int(m.group(2)), m.group(3)
        self.sock = socket.create_connection((host, port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(
            ("GET %s HTTP/1.1\r\nHost: %s:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
             "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, host, port, key))
            .encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            reply += chunk
        if b" 101 " not in reply.split(b"\r\n", 1)[0]:
            raise ConnectionError("the browser refused the connection: " + reply.decode(errors="replace"))
        self.buffer = reply.split(b"\r\n\r\n", 1)[1]

    def send(self, text):
        data = text.encode()
        header = bytes([0x81])
        mask = os.urandom(4)
        n = len(data)
        if n < 126:
            header += bytes([0x80 | n])
        elif n < 65536:
            header += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            header += bytes([0x80 | 127]) + struct.pack(">Q", n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self.sock.sendall(header + mask + masked)

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("the browser closed the connection")
            self.buffer += chunk
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            payload = self._read(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise ConnectionError("the browser closed the connection")
            if opcode in (0, 1, 2):
                message += payload
                if b0 & 0x80:
                    return message.decode(errors="replace")


class Browser:
    """Headless Chromium with one page, driven through the DevTools protocol."""

    def __init__(self, chromium):
        self.profile = tempfile.mkdtemp(prefix="compare-browser-")
        self.process = subprocess.Popen(
            [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--remote-debugging-port=0",
             "--user-data-dir=" + self.profile, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        for _ in range(200):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            time.sleep(0.05)
        else:
            self.close()
            raise RuntimeError("the browser did not open its DevTools port")
        port = int(open(port_file).read().split("\n")[0])
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        conn.request("GET", "/json/list")
        pages = [t for t in json.loads(conn.getresponse().read()) if t.get("type") == "page"]
        if not pages:
            self.close()
            raise RuntimeError("the browser has no page")
        self.ws = WebSocket(pages[0]["webSocketDebuggerUrl"])
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            reply = json.loads(self.ws.receive())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(method + ": " + json.dumps(reply["error"]))
                return reply.get("result", {})

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        return result.get("result", {}).get("value")

    def close(self):
        if getattr(self, "process", None):
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


# What the page shows: the passage's text and its links, whatever the story format. The
# passage is the first of the formats' own containers found; links are what can be clicked.
READ_PAGE = r"""
(() => {
  const box = document.querySelector('tw-passage') || document.querySelector('#passages') ||
              document.querySelector('.page article') || document.querySelector('article') ||
              document.body;
  const visible = e => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
  const links = [...box.querySelectorAll('tw-link, a, button, [data-cb-go]')]
      .filter(visible).filter(e => !e.closest('tw-sidebar'));
  window.__links = links;
  return {text: box.innerText || '', links: links.map(e => (e.innerText || '').trim())};
})()
"""


def fold(text):
    return re.sub(r"\s+", " ", text).strip()


def without_link_lines(text, labels):
    """The text less the lines that hold nothing but links."""
    kept = []
    for line in text.split("\n"):
        rest = line
        for label in labels:
            if label:
                rest = rest.replace(label, "", 1)
        if line.strip() and not re.sub(r"[\s|·•,]+", "", rest):
            continue
        kept.append(line)
    return "\n".join(kept)


def browser_walk(chromium, story, steps, settle):
    browser = Browser(chromium)
    out = []
    try:
        browser.call("Page.enable")
        browser.call("Page.navigate", url="file://" + os.path.abspath(story))
        time.sleep(settle * 2)
        for _ in range(steps):
            page = browser.evaluate(READ_PAGE) or {"text": "", "links": []}
            labels = [l for l in page["links"] if l]
            out.append({"text": fold(without_link_lines(page["text"], labels)), "links": labels})
            if not labels:
                break
            browser.evaluate("window.__links.find(e => (e.innerText || '').trim()).click()")
            time.sleep(settle)
    finally:
        browser.close()
    return out


# ---- The same story in stagebook ---------------------------------------------------------

OPENING = ["press X", "press Play", "press Play", "wait 2", "close-ad", "wait 2"]


def game_screen(stagebook, story, commands):
    """The last screen a script of `commands` leaves: its text and options."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join(commands) + "\n")
        script = f.name
    try:
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        run = subprocess.run([stagebook, "play", "--headless", "--quiet", "--script", script, story],
                             capture_output=True, text=True, timeout=120, env=env)
    finally:
        os.unlink(script)
    blocks = run.stdout.split("\n> ")
    last = blocks[-1]
    screen = re.search(r"^screen: (.*)$", last, re.M)
    text = re.search(r"^text: (.*)$", last, re.M)
    options = re.findall(r"^option \d+: (.*?)(?: \(\d+ gems?\))?$", last, re.M)
    return {"screen": screen.group(1) if screen else "", "text": text.group(1) if text else "",
            "options": options, "ok": run.returncode == 0, "error": run.stderr.strip()}


def game_walk(stagebook, story, steps):
    commands = list(OPENING)
    out = []
    for _ in range(steps):
        shown = game_screen(stagebook, story, commands)
        # A text still typing ends in " ..."; a tap shows it whole.
        if shown["text"].endswith(" ..."):
            commands.append("tap")
            shown = game_screen(stagebook, story, commands)
        if not shown["screen"].startswith("story"):
            out.append({"text": "", "links": [], "screen": shown["screen"]})
            break
        out.append({"text": fold(shown["text"]), "links": shown["options"], "screen": "story"})
        commands.append("option 1" if shown["options"] else "tap")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("story", help="a published Twine story (HTML carrying its format)")
    parser.add_argument("--stagebook", default="build/stagebook")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--steps", type=int, default=20)
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds the page gets after each click (transitions)")
    parser.add_argument("--json", help="write the figures and the steps to this file")
    args = parser.parse_args()
    if not shutil.which(args.chromium) and not os.path.exists(args.chromium):
        sys.exit("compare-with-browser: no chromium (scripts/install-deps --tools installs it)")
    if not os.path.exists(args.stagebook):
        sys.exit("compare-with-browser: no " + args.stagebook + " (build it first)")

    seen = browser_walk(args.chromium, args.story, args.steps, args.settle)
    played = game_walk(args.stagebook, args.story, args.steps)
    rows = []
    same_text = same_links = 0
    # Steps both played; a walk that stops earlier (an ending, a move the other does not
    # make) shows in the two step counts.
    for i in range(min(len(seen), len(played))):
        b, g = seen[i], played[i]
        ratio = difflib.SequenceMatcher(None, b["text"], g["text"]).ratio()
        # A passage with one link goes on by a tap in the game and shows no button for it.
        links_equal = b["links"] == g["links"] or (len(b["links"]) == 1 and not g["links"])
        same_text += b["text"] == g["text"]
        same_links += links_equal
        rows.append({"step": i + 1, "browser": b, "game": g, "textSimilarity": round(ratio, 3),
                     "textSame": b["text"] == g["text"], "linksSame": links_equal})
        print("%2d  text %s %.2f  links %s  | %s" % (
            i + 1, "same" if b["text"] == g["text"] else "DIFF", ratio,
            "same" if links_equal else "DIFF", b["text"][:60]))
        if not links_equal:
            print("     browser links: %s\n     game links:    %s" % (b["links"], g["links"]))
        if b["text"] != g["text"]:
            print("     browser: %s\n     game:    %s" % (b["text"][:160], g["text"][:160]))
    steps = len(rows)
    figures = {"story": os.path.basename(args.story), "steps": steps,
               "browserSteps": len(seen), "gameSteps": len(played),
               "textSame": same_text, "linksSame": same_links,
               "meanTextSimilarity": round(sum(r["textSimilarity"] for r in rows) / steps, 3)
               if steps else 0}
    print("%s: %d steps (browser %d, game %d); text the same at %d, links the same at %d; "
          "mean text similarity %.2f" % (figures["story"], steps, len(seen), len(played),
                                         same_text, same_links, figures["meanTextSimilarity"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"figures": figures, "steps": rows}, f, indent=2, ensure_ascii=False)


if __name__ == "__main__":
    main()
