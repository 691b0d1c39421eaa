// A small client of Chromium's DevTools protocol over --remote-debugging-pipe (file
// descriptors 3 and 4, one JSON message per NUL-terminated frame), for the browser tests.
// It starts Debian's chromium headless with a profile of its own and removes it at the end.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync, readFileSync, readdirSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export function findChromium() {
  for (const p of [process.env.CHROMIUM, "/usr/bin/chromium", "/usr/bin/chromium-browser"])
    if (p && existsSync(p)) return p;
  throw new Error("no Chromium: run scripts/install-web-deps");
}

export class Browser {
  constructor({ width = 1080, height = 1920 } = {}) {
    this.profile = mkdtempSync(join(tmpdir(), "stagebook-chromium-"));
    const args = [
      "--headless=new",
      "--remote-debugging-pipe",
      `--user-data-dir=${this.profile}`,
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-gpu-sandbox",
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
      "--disable-backgrounding-occluded-windows",
      "--disable-extensions",
      "--mute-audio",
      `--window-size=${width},${height}`,
      "about:blank",
    ];
    // Root (CI) cannot use Chromium's sandbox.
    if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
    this.proc = spawn(findChromium(), args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    this.stderr = "";
    this.proc.stderr.on("data", (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    this.out = this.proc.stdio[3];
    this.in = this.proc.stdio[4];
    this.next = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    this.in.on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const msg = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.dispatch(msg);
      }
    });
    this.exited = new Promise((resolve) => this.proc.on("exit", resolve));
  }

  dispatch(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const { resolve, reject, method } = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
      else resolve(msg.result);
      return;
    }
    for (const l of this.listeners) l(msg);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.out.write(JSON.stringify(msg) + "\0");
    });
  }

  on(fn) {
    this.listeners.push(fn);
    return () => { this.listeners = this.listeners.filter((l) => l !== fn); };
  }

  // A new tab, attached, with its console collected.
  async newPage({ width = 1080, height = 1920, browserContextId } = {}) {
    // The window's size, then the page's metrics (what a phone or a desktop shows).
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank", browserContextId });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    await page.send("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor: 1, mobile: false,
    });
    return page;
  }

  // The peak resident memory of the browser's renderer processes, in bytes (Linux).
  rendererPeakBytes() {
    let peak = 0;
    for (const pid of descendants(this.proc.pid)) {
      let cmd = "";
      try { cmd = readFileSync(`/proc/${pid}/cmdline`, "utf8"); } catch { continue; }
      if (!cmd.includes("--type=renderer")) continue;
      try {
        const m = readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+) kB/);
        if (m) peak = Math.max(peak, Number(m[1]) * 1024);
      } catch { /* gone */ }
    }
    return peak;
  }

  async close() {
    try { await Promise.race([this.send("Browser.close"), sleep(3000)]); } catch { /* closing */ }
    if (this.proc.exitCode === null) this.proc.kill("SIGKILL");
    await Promise.race([this.exited, sleep(3000)]);
    // The browser's helper processes may still be writing to the profile as they go: a
    // profile that will not go is left with a word, never a failed run.
    for (let attempt = 0; ; attempt++) {
      try {
        rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        break;
      } catch (e) {
        if (attempt >= 5) {
          console.warn(`cdp: the browser profile ${this.profile} stays: ${e.message}`);
          break;
        }
        await sleep(500);
      }
    }
  }
}

function descendants(root) {
  const children = new Map();
  for (const d of readdirSync("/proc")) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = readFileSync(`/proc/${d}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch { /* gone */ }
  }
  const out = [];
  const todo = [root];
  while (todo.length) {
    const p = todo.pop();
    for (const c of children.get(p) || []) { out.push(c); todo.push(c); }
  }
  return out;
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.exceptions = [];
    browser.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === "Runtime.consoleAPICalled") {
        const text = msg.params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
        for (const line of text.split("\n")) this.console.push({ type: msg.params.type, text: line });
      } else if (msg.method === "Runtime.exceptionThrown") {
        const d = msg.params.exceptionDetails;
        this.exceptions.push((d.exception && d.exception.description) || d.text);
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  async goto(url) {
    this.console = [];
    this.exceptions = [];
    await this.send("Page.navigate", { url });
  }

  async reload() {
    this.console = [];
    this.exceptions = [];
    await this.send("Page.reload", {});
  }

  async eval(expression) {
    const r = await this.send("Runtime.evaluate", { expression, awaitPromise: true, returnByValue: true });
    if (r.exceptionDetails) throw new Error(`page: ${r.exceptionDetails.text} ${expression}`);
    return r.result.value;
  }

  // Waits until the expression is truthy in the page; its value, or an error after `ms`.
  async waitFor(expression, ms = 20000, what = expression) {
    const until = Date.now() + ms;
    for (;;) {
      let v;
      try { v = await this.eval(expression); } catch { v = undefined; }
      if (v) return v;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  consoleText() {
    return this.console.map((l) => l.text).join("\n");
  }

  async close() {
    await this.browser.send("Target.closeTarget", { targetId: this.targetId });
  }
}

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}
