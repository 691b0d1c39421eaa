#!/usr/bin/env python3
"""Plays a Twine story in a real browser and in stagebook, side by side.

A published story carries its story format, so headless Chromium plays it as its author
meant. This follows the first link of every passage, in the browser (driven through the
DevTools protocol) and in `stagebook play --headless`, and compares at each step the
visible text and the links offered. It prints one line per step and the figures at the
end; --json FILE writes them as well.

    tools/compare-with-browser.py STORY.html [--stagebook build/stagebook] [--steps 20]
    tools/compare-with-browser.py --formats DIR STORY.twee [MORE.html ...]

A story that is not published yet (Twee, or Twine HTML holding only its story data) is
published first with the format builds in --formats DIR (or $STAGEBOOK_STORY_FORMATS):
one folder per build, such as harlowe-3.1.0/format.js, which scripts/fetch-story-formats
fetches. The story's declared format and version pick the build (else the newest of the
same major version, else the newest of that name); a story that declares none is given
the one its markup is written in. The game plays the file as it is.

The browser's text is the passage as shown; lines made of links alone are left out of it,
as the game shows those as its options. Texts are compared with white space folded.
Needs Debian's chromium; uses nothing beyond Python's standard library.
"""

import argparse
import base64
import difflib
import html
import http.client
import json
import os
import re
import shutil
import signal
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
        self.dialogs = []

    def call(self, method, **params):
        self.next_id += 1
        wanted = self.next_id
        self.ws.send(json.dumps({"id": wanted, "method": method, "params": params}))
        while True:
            reply = json.loads(self.ws.receive())
            if reply.get("method") == "Page.javascriptDialogOpening":
                # A story's alert() (a format's error box, say) would stop the page: it is
                # answered at once, and what it said is kept.
                self.dialogs.append(reply.get("params", {}).get("message", ""))
                self.next_id += 1
                self.ws.send(json.dumps({"id": self.next_id,
                                         "method": "Page.handleJavaScriptDialog",
                                         "params": {"accept": True}}))
                continue
            if reply.get("id") == wanted:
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
  const last = sel => { const all = document.querySelectorAll(sel); return all.length ? all[all.length - 1] : null; };
  // Harlowe's passage, SugarCube's, Chapbook's, then any container a format may use.
  const box = last('tw-story tw-passage') || last('#passages .passage') || last('#page article') ||
              document.querySelector('tw-passage') || document.querySelector('article') ||
              document.body;
  for (const bar of document.querySelectorAll('tw-sidebar')) bar.style.display = 'none';
  const visible = e => { const r = e.getBoundingClientRect(); return r.width > 0 && r.height > 0; };
  let links = [...box.querySelectorAll('tw-link, .enchantment-link, a, button, [data-cb-go]')]
      .filter(visible);
  links = links.filter(e => !links.some(o => o !== e && o.contains(e)));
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


# ---- Publishing a story with its format's own build ------------------------------------

STORY_DATA = re.compile(r"<tw-storydata\b.*?</tw-storydata>", re.S | re.I)
SPECIAL = {"StoryTitle", "StoryData"}


def attribute(tag, name):
    m = re.search(r"\b%s\s*=\s*(\"[^\"]*\"|'[^']*')" % re.escape(name), tag, re.I)
    return html.unescape(m.group(1)[1:-1]) if m else ""


def twee_unescape(text):
    return re.sub(r"\\(.)", r"\1", text)


def twee_header(line):
    """A Twee passage header's name, tags and metadata (the text after '::')."""
    rest = line[2:].strip()
    name, i = "", 0
    while i < len(rest):
        c = rest[i]
        if c == "\\" and i + 1 < len(rest):
            name += rest[i:i + 2]
            i += 2
            continue
        if c in "[{" or (c == "<" and re.match(r"<\s*-?\d", rest[i:])):
            break
        name += c
        i += 1
    rest = rest[i:].strip()
    tags, meta = [], {}
    m = re.match(r"\[((?:\\.|[^\]])*)\]\s*", rest)
    if m:
        tags = [twee_unescape(t) for t in m.group(1).split()]
        rest = rest[m.end():]
    if rest.startswith("{"):
        try:
            meta = json.loads(rest)
        except ValueError:
            meta = {}
    return twee_unescape(name.strip()), tags, meta


def story_data_from_twee(text):
    """The <tw-storydata> element Twine would publish for a Twee 3 story, with its name,
    declared format and version."""
    passages, current = [], None
    for line in text.replace("\r\n", "\n").split("\n"):
        if line.startswith("::"):
            name, tags, meta = twee_header(line)
            current = {"name": name, "tags": tags, "meta": meta, "lines": []}
            passages.append(current)
        elif current is not None:
            # A line of text that begins with "::" is written "\::", so as not to be a header.
            current["lines"].append(line[1:] if line.startswith("\\::") else line)
    for p in passages:
        p["text"] = "\n".join(p["lines"]).strip("\n").rstrip()
    title = next((p["text"].strip() for p in passages if p["name"] == "StoryTitle"), "")
    data = {}
    for p in passages:
        if p["name"] == "StoryData":
            try:
                data = json.loads(p["text"])
            except ValueError:
                data = {}
    story = [p for p in passages if p["name"] not in SPECIAL]
    scripts = [p["text"] for p in story if "script" in p["tags"]]
    styles = [p["text"] for p in story if "stylesheet" in p["tags"]]
    story = [p for p in story if "script" not in p["tags"] and "stylesheet" not in p["tags"]]
    start = data.get("start") or "Start"
    pids = {p["name"]: i + 1 for i, p in enumerate(story)}
    startnode = pids.get(start, 1 if story else 0)
    esc = lambda t: html.escape(t, quote=True)
    out = ['<tw-storydata name="%s" startnode="%d" creator="stagebook compare" '
           'creator-version="1" ifid="%s" zoom="1" format="%s" format-version="%s" '
           'options="" hidden>' % (esc(title or "Untitled"), startnode,
                                   esc(data.get("ifid", "")), esc(data.get("format", "")),
                                   esc(data.get("format-version", "")))]
    out.append('<style role="stylesheet" id="twine-user-stylesheet" type="text/twine-css">%s'
               '</style>' % "\n".join(styles))
    out.append('<script role="script" id="twine-user-script" type="text/twine-javascript">%s'
               '</script>' % "\n".join(scripts))
    for p in story:
        position = p["meta"].get("position", "%d,100" % (100 * pids[p["name"]]))
        out.append('<tw-passagedata pid="%d" name="%s" tags="%s" position="%s" size="100,100">'
                   '%s</tw-passagedata>' % (pids[p["name"]], esc(p["name"]),
                                            esc(" ".join(p["tags"])), esc(position),
                                            esc(p["text"])))
    out.append("</tw-storydata>")
    return ("\n".join(out), title or "Untitled", data.get("format", ""),
            data.get("format-version", ""), [p["text"] for p in story])


def read_story(path, name=None):
    """(story data, name, format, version, passage texts, published) of a Twine file; of
    an archive, the story called `name`."""
    text = open(path, encoding="utf-8", errors="replace").read()
    stories = list(STORY_DATA.finditer(text))
    if name is not None:
        stories = [m for m in stories
                   if attribute(m.group(0)[:m.group(0).index(">") + 1], "name") == name]
        if not stories:
            raise ValueError("no story called '%s'" % name)
    elif len(stories) > 1:
        raise ValueError("an archive of %d stories: pick one with --story NAME" % len(stories))
    element = stories[0] if stories else None
    if element:
        tag = element.group(0)[:element.group(0).index(">") + 1]
        outside = text[:element.start()] + text[element.end():]
        texts = [html.unescape(t) for t in
                 re.findall(r"<tw-passagedata\b[^>]*>(.*?)</tw-passagedata>", element.group(0),
                            re.S | re.I)]
        return (element.group(0), attribute(tag, "name"), attribute(tag, "format"),
                attribute(tag, "format-version"), texts, "<script" in outside.lower())
    if re.search(r"^::", text, re.M):
        return story_data_from_twee(text) + (False,)
    raise ValueError("neither Twine 2 HTML nor Twee")


def format_of_markup(texts):
    """The story format these passages are written in, by the marks each one alone uses;
    Harlowe, Twine's default, when nothing tells."""
    joined = "\n".join(texts)
    signs = {
        "harlowe": len(re.findall(r"\((?:set|put|if|else-?if|else|unless|print|link[a-z-]*|"
                                  r"go-?to|display|either|random|history|visited|show|hide):",
                                  joined, re.I)),
        "sugarcube": len(re.findall(r"<<[/=a-z]", joined, re.I)),
        "chapbook": len(re.findall(r"^\[(?:if|else|unless|continue|after|note)\b.*\]\s*$",
                                   joined, re.M | re.I))
        + len(re.findall(r"\{(?:embed passage|link to|back link|restart link|reveal link)\b",
                         joined, re.I))
        + sum(1 for t in texts if re.match(r"(?:[^\n]*:[^\n]*\n)+--\n", t)),
    }
    best = max(signs, key=signs.get)
    return best if signs[best] else "harlowe"


def version_key(v):
    return tuple(int(x) if x.isdigit() else 0 for x in re.split(r"[.-]", v))


def choose_build(folder, name, version):
    """The folder of the build that plays format `name` at `version`, or None."""
    builds = []
    for entry in sorted(os.listdir(folder)):
        m = re.match(r"(.+)-(\d+(?:\.\d+)*)$", entry)
        if m and os.path.exists(os.path.join(folder, entry, "format.js")):
            builds.append((m.group(1).lower(), m.group(2), os.path.join(folder, entry)))
    same = [b for b in builds if b[0] == name.lower()]
    if not same:
        return None
    exact = [b for b in same if b[1] == version]
    if exact:
        return exact[0]
    major = [b for b in same if version and b[1].split(".")[0] == version.split(".")[0]]
    return max(major or same, key=lambda b: version_key(b[1]))


def format_source(build):
    """The HTML page of a format build: the "source" of its window.storyFormat({...})."""
    text = open(os.path.join(build, "format.js"), encoding="utf-8").read()
    body = text[text.index("(") + 1:text.rindex(")")]
    try:
        return json.loads(body)["source"]
    except ValueError:
        # Some builds carry functions after their data, which is no longer JSON.
        m = re.search(r'"source"\s*:\s*("(?:\\.|[^"\\])*")', body, re.S)
        if not m:
            raise ValueError("no source in " + build)
        return json.loads(m.group(1))


def publish(path, formats, folder, name=None):
    """The file the browser plays: `path` itself when it is published, else a copy published
    with its format's build in `formats`, written to `folder`. Returns (file, format used)."""
    data, name, declared, version, texts, published = read_story(path, name)
    if published and len(STORY_DATA.findall(open(path, encoding="utf-8",
                                                 errors="replace").read())) > 1:
        published = False  # an archive: the chosen story alone is published
    if published:
        return path, "%s %s (its own)" % (declared or "?", version)
    if not formats:
        raise ValueError("not published: give --formats DIR (scripts/fetch-story-formats)")
    chosen = declared or format_of_markup(texts)
    build = choose_build(formats, chosen, version)
    told = not declared
    if not build and declared.lower() == "twison":
        # Twison is an export, not a story format: the story is played as Twine would
        # publish it, in the format its markup is written in.
        build = choose_build(formats, format_of_markup(texts), "")
        told = True
    if not build:
        raise ValueError("no build of the story format '%s' in %s" % (chosen, formats))
    if told:
        # Say which format the story is published with, as Twine would have.
        data = re.sub(r'\bformat="[^"]*"', "", data, count=1)
        data = data.replace("<tw-storydata ", '<tw-storydata format="%s" format-version="%s" '
                            % (html.escape(build[0]), build[1]), 1)
    page = format_source(build[2])
    page = page.replace("{{STORY_NAME}}", html.escape(name)).replace("{{STORY_DATA}}", data)
    out = os.path.join(folder, re.sub(r"[^\w.-]", "_", os.path.basename(path)) + ".html")
    with open(out, "w", encoding="utf-8") as f:
        f.write(page)
    return out, "%s %s%s" % (build[0], build[1], " (told from the markup)" if told else "")


# ---- The same story in stagebook ---------------------------------------------------------

OPENING = ["press X", "press Play", "press Play", "wait 2", "close-ad", "wait 2"]


def game_screen(stagebook, story, commands, name=None):
    """The last screen a script of `commands` leaves: its text and options."""
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join(commands) + "\n")
        script = f.name
    try:
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        chosen = ["--story", name] if name is not None else []
        run = subprocess.run([stagebook, "play", "--headless", "--quiet", "--script", script]
                             + chosen + [story],
                             capture_output=True, text=True, timeout=120, env=env)
    finally:
        os.unlink(script)
    blocks = run.stdout.split("\n> ")
    last = blocks[-1]
    screen = re.search(r"^screen: (.*)$", last, re.M)
    speaker = re.search(r"^speaker: (.*)$", last, re.M)
    text = re.search(r"^text: (.*)$", last, re.M)
    page = re.search(r"^page: (\d+) of (\d+)$", last, re.M)
    options = re.findall(r"^option \d+: (.*?)(?: \(\d+ gems?\))?$", last, re.M)
    return {"screen": screen.group(1) if screen else "",
            "speaker": speaker.group(1) if speaker and speaker.group(1) != "(narration)" else "",
            "text": text.group(1) if text else "",
            "morePages": bool(page) and int(page.group(1)) < int(page.group(2)),
            "options": options, "ok": run.returncode == 0, "error": run.stderr.strip()}


def game_walk(stagebook, story, steps, name=None):
    """The game's steps, and what it said when it could not play the story."""
    commands = list(OPENING)
    out = []
    refusal = ""
    for _ in range(steps):
        pages = []
        while True:
            shown = game_screen(stagebook, story, commands, name)
            # A text still typing ends in " ..."; a tap shows it whole.
            if shown["text"].endswith(" ..."):
                commands.append("tap")
                shown = game_screen(stagebook, story, commands, name)
            if not shown["screen"].startswith("story"):
                break
            pages.append(shown["text"])
            if not shown["morePages"]:
                break
            # A long passage comes in pages: a tap turns to the next, and the options
            # come with the last one.
            commands.append("tap")
        if not shown["screen"].startswith("story"):
            # The chapter ended, or the game refused the story: no step to compare.
            if not out and not shown["ok"]:
                refusal = shown["error"].splitlines()[-1] if shown["error"] else "no story"
            break
        text = " ".join(pages)
        if shown["speaker"]:
            # The game shows a speaker in a tag of its own; the browser shows "Name: text".
            text = shown["speaker"] + ": " + text
        out.append({"text": fold(text), "links": shown["options"], "screen": "story"})
        commands.append("option 1" if shown["options"] else "tap")
    return out, refusal


def compare(seen, played, verbose=True):
    """The steps both walks made, side by side, and the story's figures."""
    rows = []
    first = None
    # Steps both played; a walk that stops earlier (an ending, a move the other does not
    # make) shows in the two step counts.
    for i in range(min(len(seen), len(played))):
        b, g = seen[i], played[i]
        ratio = difflib.SequenceMatcher(None, b["text"], g["text"]).ratio()
        # A passage with one link goes on by a tap in the game and shows no button for it.
        links_equal = b["links"] == g["links"] or (len(b["links"]) == 1 and not g["links"])
        text_equal = b["text"] == g["text"]
        rows.append({"step": i + 1, "browser": b, "game": g, "textSimilarity": round(ratio, 3),
                     "textSame": text_equal, "linksSame": links_equal})
        if first is None and not (text_equal and links_equal):
            first = "step %d: %s" % (i + 1, ("text: browser '%s', game '%s'" % (
                b["text"][:80], g["text"][:80])) if not text_equal else (
                "links: browser %s, game %s" % (b["links"], g["links"])))
        if not verbose:
            continue
        print("%2d  text %s %.2f  links %s  | %s" % (
            i + 1, "same" if text_equal else "DIFF", ratio,
            "same" if links_equal else "DIFF", b["text"][:60]))
        if not links_equal:
            print("     browser links: %s\n     game links:    %s" % (b["links"], g["links"]))
        if not text_equal:
            print("     browser: %s\n     game:    %s" % (b["text"][:160], g["text"][:160]))
    if first is None and len(seen) != len(played):
        first = "the browser went %d steps, the game %d" % (len(seen), len(played))
    steps = len(rows)
    return rows, {"steps": steps, "browserSteps": len(seen), "gameSteps": len(played),
                  "textSame": sum(r["textSame"] for r in rows),
                  "linksSame": sum(r["linksSame"] for r in rows),
                  "meanTextSimilarity": round(sum(r["textSimilarity"] for r in rows) / steps, 3)
                  if steps else 0, "firstDifference": first or ""}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("stories", nargs="+", metavar="story",
                        help="a Twine story: published HTML, or Twee / story-data HTML with "
                             "--formats")
    parser.add_argument("--formats", default=os.environ.get("STAGEBOOK_STORY_FORMATS"),
                        help="a folder of story-format builds (scripts/fetch-story-formats)")
    parser.add_argument("--story", help="of a Twine archive, the story called NAME")
    parser.add_argument("--stagebook", default="build/stagebook")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    parser.add_argument("--steps", type=int, default=20)
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds the page gets after each click (transitions)")
    parser.add_argument("--json", help="write the figures and the steps to this file")
    parser.add_argument("--quiet", action="store_true", help="print the figures only")
    args = parser.parse_args()
    # Stopped from outside, the run still closes its browser and removes its folders.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    if not shutil.which(args.chromium) and not os.path.exists(args.chromium):
        sys.exit("compare-with-browser: no chromium (scripts/install-deps --tools installs it)")
    if not os.path.exists(args.stagebook):
        sys.exit("compare-with-browser: no " + args.stagebook + " (build it first)")
    if args.formats and not os.path.isdir(args.formats):
        sys.exit("compare-with-browser: no folder " + args.formats)

    results = []
    failed = False
    with tempfile.TemporaryDirectory(prefix="compare-published-") as folder:
        for story in args.stories:
            try:
                page, used = publish(story, args.formats, folder, args.story)
            except (OSError, ValueError) as e:
                print("%s: %s" % (story, e), file=sys.stderr)
                failed = True
                continue
            if not args.quiet:
                print("== %s (%s)" % (story, used))
            try:
                seen = browser_walk(args.chromium, page, args.steps, args.settle)
                played, refusal = game_walk(args.stagebook, story, args.steps, args.story)
            except (OSError, RuntimeError, ConnectionError, subprocess.TimeoutExpired) as e:
                print("%s: could not be compared: %s" % (story, e), file=sys.stderr)
                failed = True
                continue
            rows, figures = compare(seen, played, verbose=not args.quiet)
            if refusal and not played:
                figures["firstDifference"] = "the game refused the story: " + refusal
            figures = dict(story=os.path.basename(story), format=used, **figures)
            results.append({"figures": figures, "steps": rows})
            print("%s [%s]: %d steps (browser %d, game %d); text the same at %d, links the "
                  "same at %d; mean text similarity %.2f%s" % (
                      figures["story"], used, figures["steps"], figures["browserSteps"],
                      figures["gameSteps"], figures["textSame"], figures["linksSame"],
                      figures["meanTextSimilarity"],
                      "; first difference at " + figures["firstDifference"]
                      if figures["firstDifference"] else ""))
    if len(results) > 1:
        by_format = {}
        for r in results:
            f = r["figures"]
            key = f["format"].split(" ")[0].lower()
            t = by_format.setdefault(key, [0, 0, 0, 0])
            t[0] += 1
            t[1] += f["steps"]
            t[2] += f["textSame"]
            t[3] += f["linksSame"]
        print("\nformat        stories  steps  text same  links same")
        for key, (n, steps, text, links) in sorted(by_format.items()):
            print("%-12s %8d %6d %10d %11d" % (key, n, steps, text, links))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results if len(args.stories) > 1 else results[0], f, indent=2,
                      ensure_ascii=False)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
