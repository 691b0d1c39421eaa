// The browser build played in headless Chromium: serves the web build on 127.0.0.1, drives
// the page through the DevTools protocol and checks what a player would meet. Each case runs
// in a browser context of its own (its own IndexedDB), so no case sees another's save.
//
//   node scripts/web-test.mjs [--build build-web] [--native build] [--only NAME] [--figures]
//                             [--frames RUNS]
//
// The native build draws the pictures the browser's are held against (`stagebook shot`) and
// plays the same scripts for the transcripts. --figures also measures the download, the time
// to the first frame, frame times at 1080x1920 and the tab's peak memory over chapter 1;
// --frames RUNS plays the real-time part RUNS times and gives the medians of its frame figures.
import http from "node:http";
import { spawnSync } from "node:child_process";
import { readFileSync, writeFileSync, existsSync, statSync, mkdtempSync, rmSync, readdirSync } from "node:fs";
import { join, extname, resolve, dirname } from "node:path";
import { tmpdir } from "node:os";
import { gzipSync, brotliCompressSync, constants as zc } from "node:zlib";
import { fileURLToPath } from "node:url";
import { Browser, sleep } from "./cdp.mjs";

const repo = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const argv = process.argv.slice(2);
const opt = (name, def) => {
  const i = argv.indexOf(name);
  return i >= 0 && i + 1 < argv.length ? argv[i + 1] : def;
};
const webDir = resolve(repo, opt("--build", "build-web"));
const nativeDir = resolve(repo, opt("--native", "build"));
const only = opt("--only", null);
const figures = argv.includes("--figures");
const frameRuns = Number(opt("--frames", "0"));
const pictures = opt("--pictures", null);
const stagebook = join(nativeDir, "stagebook");
for (const f of ["index.html", "stagebook.js", "stagebook.wasm", "stagebook.data"])
  if (!existsSync(join(webDir, f))) {
    console.error(`web-test: ${join(webDir, f)} is missing: run make web`);
    process.exit(2);
  }
if (!existsSync(stagebook)) {
  console.error(`web-test: ${stagebook} is missing: run make build`);
  process.exit(2);
}

// --- The static host: the build as it is, plus a blank page of the same origin. ----------
const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript",
  ".wasm": "application/wasm", ".css": "text/css", ".data": "application/octet-stream",
  ".png": "image/png",
};
const server = http.createServer((req, res) => {
  let path = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
  if (path === "/blank.html") {
    res.writeHead(200, { "content-type": types[".html"] });
    return res.end("<!doctype html><title>blank</title>");
  }
  if (path === "/") path = "/index.html";
  const file = resolve(webDir, "." + path);
  if (!file.startsWith(webDir + "/") || !existsSync(file) || !statSync(file).isFile()) {
    res.writeHead(404);
    return res.end("not found");
  }
  res.writeHead(200, { "content-type": types[extname(file)] || "application/octet-stream" });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const origin = `http://127.0.0.1:${server.address().port}`;

// --- Helpers ------------------------------------------------------------------------------
const headlessEnv = { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" };
const scratch = mkdtempSync(join(tmpdir(), "stagebook-web-test-"));

function scriptText(file) {
  return readFileSync(file, "utf8");
}
function scriptUrl(file, extra = "") {
  const lines = scriptText(file).split("\n").filter((l) => l.trim() && !l.trim().startsWith("#"));
  return `${origin}/index.html?script=${encodeURIComponent(lines.join(";"))}${extra}`;
}
function native(args) {
  const r = spawnSync(stagebook, args, { env: headlessEnv, encoding: "utf8", maxBuffer: 64 << 20 });
  if (r.status !== 0) throw new Error(`stagebook ${args.join(" ")}: ${r.stderr}`);
  return r.stdout;
}
// The lines of a play transcript that say what the player sees.
function transcript(text) {
  const keep = /^(> |screen: |gems: |speaker: |text: |option \d|advance: |controls: |\(a scene)/;
  return text.split("\n").filter((l) => keep.test(l));
}
function pageTranscript(page) {
  const lines = page.console.map((l) => l.text);
  const start = lines.findIndex((l) => l.startsWith("screen: "));
  const end = lines.indexOf("script: done");
  return transcript(lines.slice(start, end < 0 ? undefined : end).join("\n"));
}

async function withContext(browser, fn) {
  const { browserContextId } = await browser.send("Target.createBrowserContext", { disposeOnDetach: true });
  try {
    return await fn(async (options = {}) => browser.newPage({ ...options, browserContextId }));
  } finally {
    await browser.send("Target.disposeBrowserContext", { browserContextId }).catch(() => {});
  }
}

async function waitPlaying(page, ms = 30000) {
  await page.waitFor("window.stagebook && window.stagebook.state !== 'loading'", ms, "the first frame");
  const s = await page.eval("window.stagebook");
  if (s.state !== "playing") throw new Error(`the page did not start: ${s.failure || s.state}`);
  return s;
}
async function waitScript(page, ms = 120000) {
  await waitPlaying(page);
  const done = await page.waitFor("window.stagebook.scriptDone", ms, "the end of the script");
  if (done !== "done") {
    const err = page.console.map((l) => l.text).filter((l) => l.startsWith("script:"));
    throw new Error(`the script failed: ${err.join(" | ")}`);
  }
}

// Compares two PNG pictures in the page: the mean difference of a channel (0-255) and the
// share of pixels that differ by more than 64 in some channel.
async function comparePictures(page, a, b) {
  await page.goto(`${origin}/blank.html`);
  await page.waitFor("document.readyState === 'complete'");
  const expr = `(async () => {
    const load = (src) => new Promise((ok, bad) => { const i = new Image(); i.onload = () => ok(i); i.onerror = bad; i.src = src; });
    const [x, y] = await Promise.all([load(${JSON.stringify("data:image/png;base64," + a.toString("base64"))}),
                                      load(${JSON.stringify("data:image/png;base64," + b.toString("base64"))})]);
    if (x.width !== y.width || x.height !== y.height) return { size: [x.width, x.height, y.width, y.height] };
    const px = (img) => { const c = document.createElement("canvas"); c.width = img.width; c.height = img.height;
      const g = c.getContext("2d"); g.drawImage(img, 0, 0); return g.getImageData(0, 0, img.width, img.height).data; };
    const p = px(x), q = px(y);
    let sum = 0, off = 0;
    for (let i = 0; i < p.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; k++) { const d = Math.abs(p[i + k] - q[i + k]); sum += d; if (d > worst) worst = d; }
      if (worst > 64) off++;
    }
    return { mean: sum / (p.length / 4 * 3), off: off / (p.length / 4) };
  })()`;
  return page.eval(expr);
}

async function nativeShot(script, name) {
  const out = join(scratch, `${name}.png`);
  native(["shot", "--script", script, "--size", "1080x1920", "--out", out]);
  return readFileSync(out);
}

// --- The cases ----------------------------------------------------------------------------
const cases = [];
const test = (name, fn) => cases.push({ name, fn });
const facts = {};

test("the page loads and shows its first frame", async (browser) => {
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.goto(`${origin}/index.html`);
    const s = await waitPlaying(page);
    facts.firstFrameMs = s.firstFrameMs;
    if (page.exceptions.length) throw new Error(`exceptions: ${page.exceptions.join(" | ")}`);
    const loadingHidden = await page.eval("document.getElementById('loading').hidden");
    if (!loadingHidden) throw new Error("the loading bar still shows after the first frame");
    const canvas = await page.eval("(() => { const c = document.getElementById('canvas'); return [c.width, c.height]; })()");
    if (canvas[0] !== 1080 || canvas[1] !== 1920) throw new Error(`the canvas is ${canvas} in a 1080x1920 window`);
    // The browser has WebGL: the game draws with it, off the page's thread, not with SDL's
    // software renderer (which copies every pixel of every frame through the page).
    await page.eval("Module._stagebook_stats(), 1");
    const renderer = page.console.map((l) => l.text).find((l) => l.startsWith("renderer: "));
    if (renderer !== "renderer: opengles2") throw new Error(`the page draws with ${renderer}`);
  });
});

// What the game shows, in a script's words, and a tap as a player makes it: at the control's
// place on the canvas, by mouse or by touch.
const describe = (page) => page.eval("Module.ccall('stagebook_describe', 'string', [], [])");
async function waitScreen(page, pattern, ms = 20000) {
  const until = Date.now() + ms;
  for (;;) {
    const text = await describe(page);
    if (pattern.test(text)) return text;
    if (Date.now() > until) throw new Error(`waited for ${pattern} but the game shows: ${text.replace(/\n/g, " | ")}`);
    await sleep(100);
  }
}
async function tap(page, call, how = "mouse") {
  const at = await page.eval(`(() => {
    const p = Module.ccall('stagebook_control', 'string', ['string'], [${JSON.stringify(call)}]);
    if (!p) return null;
    const [x, y] = p.split(",").map(Number);
    const [lw, lh] = Module.ccall('stagebook_layout', 'string', [], []).split("x").map(Number);
    const r = document.getElementById("canvas").getBoundingClientRect();
    const scale = Math.min(r.width / lw, r.height / lh);
    return [r.left + (r.width - lw * scale) / 2 + x * scale, r.top + (r.height - lh * scale) / 2 + y * scale];
  })()`);
  if (!at) throw new Error(`no control ${call} shows: ${(await describe(page)).replace(/\n/g, " | ")}`);
  const [x, y] = at;
  if (how === "touch") {
    await page.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
    await sleep(60);
    await page.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  } else {
    await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x, y });
    await page.send("Input.dispatchMouseEvent", { type: "mousePressed", x, y, button: "left", clickCount: 1 });
    await sleep(60);
    await page.send("Input.dispatchMouseEvent", { type: "mouseReleased", x, y, button: "left", clickCount: 1 });
  }
}
async function closeAds(page) {
  for (let i = 0; i < 5; i++) {
    const text = await describe(page);
    if (!/^screen: ad:/m.test(text)) return;
    await tap(page, "X");
    await sleep(400);
  }
}

// From the page's start to the chapter list, past the loading screen and any ads, by taps.
async function openChapters(page) {
  await waitPlaying(page);
  await waitScreen(page, /controls: .*Continue/, 30000);
  await tap(page, "Continue");
  await waitScreen(page, /^screen: (home|ad:)/m, 30000);
  await closeAds(page);
  await waitScreen(page, /^screen: home/m);
  await tap(page, "Play");
  await waitScreen(page, /^screen: chapters/m);
}

test("taps, touches, Escape and the browser's back reach the game", async (browser) => {
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.goto(`${origin}/index.html`);
    await openChapters(page);
    await page.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
    await page.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
    await waitScreen(page, /^screen: home/m);
    await closeAds(page);
    await tap(page, "Play", "touch");
    await waitScreen(page, /^screen: chapters/m);
    await page.eval("history.back(), true");
    await waitScreen(page, /^screen: home/m);
    if (page.exceptions.length) throw new Error(`exceptions: ${page.exceptions.join(" | ")}`);
  });
});

// The layout the desktop window takes for a screen of w x h pixels: 1080x1920 at 9:16, wider
// up to 1200x1920 at 0.625, then shorter up to 1200x1600 at 3:4; taller where the screen is
// narrower, and 3:4 with bars where it is squatter.
function layoutFor(w, h) {
  const a = w / h;
  let lw = 1080, lh = 1920;
  if (a < 1080 / 1920) lh = 1080 / a;
  else if (a <= 1200 / 1920) lw = 1920 * a;
  else if (a <= 1200 / 1600) { lw = 1200; lh = 1200 / a; }
  else { lw = 1200; lh = 1600; }
  return `${Math.round(lw)}x${Math.round(lh)}`;
}
const layout = (page) => page.eval("Module.ccall('stagebook_layout', 'string', [], [])");

test("the canvas follows the window when it turns or resizes, and the game lays out for it", async (browser) => {
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.goto(`${origin}/index.html`);
    await waitPlaying(page);
    // A desktop window, a tall phone (1080x2340 at 3 device pixels a point) and the same
    // phone turned, a phone of 2.625 (its canvas the whole pixels of 1081.5x2401.9), a tablet
    // of 3:4 (at 2), a window of 0.6, and the 9:16 screen again.
    for (const [w, h, dpr] of [[1920, 1080, 1], [360, 780, 3], [780, 360, 3], [412, 915, 2.625], [768, 1024, 2], [600, 1000, 1], [1080, 1920, 1]]) {
      await page.send("Emulation.setDeviceMetricsOverride", { width: w, height: h, deviceScaleFactor: dpr, mobile: dpr > 1 });
      const [cw, ch] = [Math.floor(w * dpr), Math.floor(h * dpr)];
      const size = await page.waitFor(`(() => { const c = document.getElementById('canvas');
        return c.width === ${cw} && c.height === ${ch} ? [c.width, c.height] : null; })()`, 5000, `a ${cw}x${ch} canvas`);
      if (!size) throw new Error(`the canvas did not follow ${w}x${h} at ${dpr}`);
      const want = layoutFor(cw, ch);
      await page.waitFor(`Module.ccall('stagebook_layout', 'string', [], []) === '${want}'`, 5000,
                         `the desktop's layout of a ${cw}x${ch} canvas, ${want}`);
      // The controls are where the new layout put them: a tap at 3:4 reaches the game.
      if (w === 768) {
        await waitScreen(page, /controls: .*Continue/, 30000);
        await tap(page, "Continue", "touch");
        await waitScreen(page, /^screen: (home|ad:)/m, 30000);
      }
    }
    // The canvas changes size with no resize of the window (a phone's address bar sliding
    // away): the game follows it all the same.
    await page.eval("document.getElementById('canvas').style.height = '1536px', true");
    await page.waitFor(`document.getElementById('canvas').height === 1536`, 5000, "a 1080x1536 canvas");
    await page.waitFor(`Module.ccall('stagebook_layout', 'string', [], []) === '${layoutFor(1080, 1536)}'`, 5000,
                       "the layout of a 1080x1536 canvas");
    if (page.exceptions.length) throw new Error(`exceptions: ${page.exceptions.join(" | ")}`);
  });
});

test("a phone of 1080x2340 pixels opens laid out for them, drawn at its own resolution", async (browser) => {
  await withContext(browser, async (newPage) => {
    const page = await newPage({ width: 360, height: 780 });
    await page.send("Emulation.setDeviceMetricsOverride", { width: 360, height: 780, deviceScaleFactor: 3, mobile: true });
    await page.goto(`${origin}/index.html`);
    await waitPlaying(page);
    const canvas = await page.eval("(() => { const c = document.getElementById('canvas'); return c.width + 'x' + c.height; })()");
    if (canvas !== "1080x2340") throw new Error(`the canvas is ${canvas} on a 360x780 phone at 3`);
    if ((await layout(page)) !== "1080x2340") throw new Error(`the phone is laid out for ${await layout(page)}`);
    await waitScreen(page, /controls: .*Continue/, 30000);
    await tap(page, "Continue", "touch");
    await waitScreen(page, /^screen: (home|ad:)/m, 30000);
  });
});

test("the start of the story on a 3:4 tablet looks as stagebook shot draws it at that size", async (browser) => {
  const script = join(repo, "docs/screenshots/scripts/typing.txt");
  const out = join(scratch, "typing-3x4.png");
  native(["shot", "--script", script, "--size", "768x1024", "--out", out]);
  const want = readFileSync(out);
  await withContext(browser, async (newPage) => {
    const page = await newPage({ width: 768, height: 1024 });
    await page.goto(scriptUrl(script));
    await waitScript(page);
    if ((await layout(page)) !== "1200x1600") throw new Error(`a 3:4 canvas is laid out for ${await layout(page)}`);
    const got = await page.screenshot();
    const d = await comparePictures(page, got, want);
    if (d.size) throw new Error(`the pictures differ in size: ${d.size}`);
    facts["shot-typing-3x4"] = d;
    // The page draws with the browser's WebGL, which places a scene scaled to 0.64 on parts
    // of pixels and smooths every edge; the shot draws with the software renderer. That
    // moves some 2% of the pixels (edges only); a misplaced part would move far more.
    if (d.mean > 4 || d.off > 0.03)
      throw new Error(`the pictures differ: mean ${d.mean.toFixed(2)}, ${(d.off * 100).toFixed(2)}% of pixels`);
  });
});

test("a script plays from home through chapter 1's first choice and a change of place", async (browser) => {
  const script = join(repo, "tests/web/chapter1.txt");
  const expected = transcript(native(["play", "--headless", "--script", script]));
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.goto(scriptUrl(script));
    await waitScript(page);
    const got = pageTranscript(page);
    const first = got.findIndex((l, i) => l !== expected[i]);
    if (first >= 0 || got.length !== expected.length)
      throw new Error(`the transcript differs from the desktop's at line ${first}: ` +
                      `browser "${got[first]}", desktop "${expected[first]}"`);
    for (const needle of ["> advance 1", "advance: stopped at 'RoomWelcome'", "option 1: I'm sorry I ran into you", "> option 1"])
      if (!got.some((l) => l.startsWith(needle))) throw new Error(`the transcript lacks ${needle}`);
  });
});

for (const [name, file, what] of [
  ["typing", "docs/screenshots/scripts/typing.txt", "the start of the story"],
  ["typing-ar", "docs/screenshots/scripts/typing-ar.txt", "the story in Arabic, shaped and from the right,"],
]) {
  test(`${what} looks as stagebook shot draws it`, async (browser) => {
    const script = join(repo, file);
    const want = await nativeShot(script, name);
    await withContext(browser, async (newPage) => {
      const page = await newPage();
      await page.goto(scriptUrl(script));
      await waitScript(page);
      const got = await page.screenshot();
      const d = await comparePictures(page, got, want);
      if (d.size) throw new Error(`the pictures differ in size: ${d.size}`);
      facts[`shot-${name}`] = d;
      if (d.mean > 4 || d.off > 0.01)
        throw new Error(`the pictures differ: mean ${d.mean.toFixed(2)}, ${(d.off * 100).toFixed(2)}% of pixels`);
    });
  });
}

// Self-voicing through the browser's speech synthesis, stubbed in the page before the game
// starts: the passage is spoken in the language of the game, in the browser's voice for it;
// where the browser lists voices but none for the language, nothing is spoken.
const speechStub = (voices) => `(() => {
  window.stagebookSaid = [];
  class Utterance { constructor(text) { this.text = text; this.lang = ""; this.voice = null; } }
  const voices = ${JSON.stringify(voices)};
  const synth = {
    speak(u) { stagebookSaid.push({ text: u.text, lang: u.lang, voice: u.voice ? u.voice.name : null }); },
    cancel() { stagebookSaid.push({ cancel: true }); },
    getVoices() { return voices; },
    speaking: false, pending: false, paused: false, addEventListener() {}, removeEventListener() {},
  };
  Object.defineProperty(window, "speechSynthesis", { value: synth, configurable: true });
  Object.defineProperty(window, "SpeechSynthesisUtterance", { value: Utterance, configurable: true });
})();`;
const toArabic = ["press SettingsButton", "press LanguageButton", "press ListDown", "wait 1", "press ListDown",
                  "wait 1", "press Language_local_ar", "press CloseButton"];
// Into chapter 1, a few passages on, the last one typed out.
const intoStory = ["close-ad", "press Play", "press Play", "wait 1.5", "close-ad", "wait 2", "advance 3", "tap"];
const intoStoryAr = ["wait 0.5", "press PlayButton", ...intoStory.slice(2)];
for (const [name, lines, voices, want] of [
  ["in English", ["set self-voicing on", ...intoStory], [{ name: "Test English", lang: "en-US" }, { name: "Test Arabic", lang: "ar-SA" }],
   { lang: "en", voice: "Test English", letters: /[A-Za-z]/ }],
  ["in Arabic", ["close-ad", ...toArabic, "set self-voicing on", ...intoStoryAr],
   [{ name: "Test English", lang: "en-US" }, { name: "Test Arabic", lang: "ar-SA" }],
   { lang: "ar", voice: "Test Arabic", letters: /[\u0621-\u064A]/ }],
  ["in Arabic with no Arabic voice", ["close-ad", ...toArabic, "set self-voicing on", ...intoStoryAr],
   [{ name: "Test English", lang: "en-US" }], null],
]) {
  test(`self-voicing speaks the story ${name} through the browser's speech synthesis`, async (browser) => {
    await withContext(browser, async (newPage) => {
      const page = await newPage();
      await page.send("Page.addScriptToEvaluateOnNewDocument", { source: speechStub(voices) });
      await page.goto(`${origin}/index.html?script=${encodeURIComponent(lines.join(";"))}`);
      await waitScript(page);
      const said = (await page.eval("window.stagebookSaid")).filter((s) => !s.cancel);
      const shown = pageTranscript(page).filter((l) => l.startsWith("text: ")).map((l) => l.slice(6));
      if (!want) {
        if (said.length) throw new Error(`spoke without a voice for the language: ${JSON.stringify(said[0])}`);
        return;
      }
      if (!said.length) throw new Error("nothing was spoken");
      for (const s of said)
        if (s.lang !== want.lang || s.voice !== want.voice) throw new Error(`spoken as ${JSON.stringify(s)}`);
      // Arabic is shown in its joined forms from the right and spoken as written: the letters
      // of the line, whatever their forms and order, are the ones spoken.
      const letters = (t) => want.lang !== "ar" ? t : [...t.normalize("NFKC")].filter((c) => want.letters.test(c)).sort().join("");
      const last = shown[shown.length - 1];
      if (!last || !want.letters.test(last.normalize("NFKC")) || !said.some((s) => letters(s.text) === letters(last)))
        throw new Error(`the passage "${last}" was not spoken: ${JSON.stringify(said.slice(-3))}`);
      if (want.lang === "ar" && said.some((s) => /[\uFB50-\uFDFF\uFE70-\uFEFF]/.test(s.text)))
        throw new Error("the Arabic was spoken in its shaped display forms");
    });
  });
}

test("a reload keeps the gems and the resume point", async (browser) => {
  const first = join(repo, "tests/web/chapter1.txt");
  const second = join(repo, "tests/web/resume.txt");
  const save = mkdtempSync(join(scratch, "save-"));
  native(["play", "--headless", "--save", save, "--script", first]);
  const expected = transcript(native(["play", "--headless", "--save", save, "--script", second]));
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.goto(scriptUrl(first));
    await waitScript(page);
    // The save is written back to IndexedDB after the flush; the page counts the copies.
    await page.waitFor("window.stagebook.saves > 1", 10000, "the save written to IndexedDB");
    await sleep(300);
    await page.goto(scriptUrl(second));
    await waitScript(page);
    const got = pageTranscript(page);
    const gems = got.find((l) => l.startsWith("gems: "));
    if (gems !== "gems: 6") throw new Error(`after the reload ${gems}, not the 6 earned`);
    const at = got.findIndex((l, i) => l !== expected[i]);
    if (at >= 0 || got.length !== expected.length)
      throw new Error(`after the reload the game differs from the desktop's at line ${at}: ` +
                      `browser "${got[at]}", desktop "${expected[at]}"`);
  });
});

test("a second tab on the same save says so and plays without saving", async (browser) => {
  await withContext(browser, async (newPage) => {
    const a = await newPage();
    await a.goto(`${origin}/index.html`);
    await waitPlaying(a);
    const b = await newPage();
    await b.goto(`${origin}/index.html`);
    await waitPlaying(b);
    const modeA = await a.eval("Module.stagebookSaveMode");
    const modeB = await b.eval("Module.stagebookSaveMode");
    if (modeA !== "owned" || modeB !== "shared") throw new Error(`save modes ${modeA} and ${modeB}`);
    const notices = await b.eval("window.stagebook.notices");
    if (!notices.some((n) => n.includes("another tab"))) throw new Error(`the second tab said ${JSON.stringify(notices)}`);
    // The second tab's flushes never reach IndexedDB.
    const before = await b.eval("window.stagebook.saves");
    await b.eval("Module._stagebook_page_hidden(), true");
    await sleep(500);
    if ((await b.eval("window.stagebook.saves")) !== before) throw new Error("the second tab wrote the save");
    await b.close();
    await a.close();
  });
});

test("without Web Locks a record with a heartbeat keeps a second tab from the save", async (browser) => {
  const noLocks = `Object.defineProperty(Navigator.prototype, "locks", { get() { return undefined; }, configurable: true });`;
  await withContext(browser, async (newPage) => {
    const open = async () => {
      const p = await newPage();
      await p.send("Page.addScriptToEvaluateOnNewDocument", { source: noLocks });
      await p.goto(`${origin}/index.html`);
      await waitPlaying(p);
      if (await p.eval("!!navigator.locks")) throw new Error("the page still has Web Locks");
      return p;
    };
    const a = await open();
    const b = await open();
    const modes = [await a.eval("Module.stagebookSaveMode"), await b.eval("Module.stagebookSaveMode")];
    if (modes.join() !== "owned,shared") throw new Error(`save modes ${modes}`);
    if (!(await b.eval("window.stagebook.notices")).some((n) => n.includes("another tab")))
      throw new Error("the second tab did not say why it does not save");
    // The owner's heartbeat keeps its record fresh long after the start.
    await sleep(6500);
    const c = await open();
    if ((await c.eval("Module.stagebookSaveMode")) !== "shared") throw new Error("a third tab took a save whose owner lives");
    await c.close();
    await b.close();
    // A tab that was frozen while another took the save over saves no more, and says so.
    await a.eval(`localStorage.setItem("stagebook-save-lock", JSON.stringify({ id: "another", t: Date.now() })), true`);
    await sleep(300);  // a copy begun before the take-over ends
    const before = await a.eval("window.stagebook.saves");
    await a.eval("Module._stagebook_page_hidden(), true");
    await sleep(500);
    if ((await a.eval("window.stagebook.saves")) !== before) throw new Error("the tab wrote a save another tab had taken");
    if ((await a.eval("Module.stagebookSaveMode")) !== "shared") throw new Error("the tab still counts itself the owner");
    if (!(await a.eval("window.stagebook.notices")).some((n) => n.includes("another tab meanwhile")))
      throw new Error("the tab did not say it stopped saving");
    await a.close();
  });
  // A record left by a tab that was killed is stale: the next tab owns the save; a tab that
  // closed took its record away.
  await withContext(browser, async (newPage) => {
    const blank = await newPage();
    await blank.goto(`${origin}/blank.html`);
    await blank.waitFor("document.readyState === 'complete'");
    await blank.eval(`localStorage.setItem("stagebook-save-lock", JSON.stringify({ id: "killed", t: Date.now() - 60000 })), true`);
    const p = await newPage();
    await p.send("Page.addScriptToEvaluateOnNewDocument", { source: noLocks });
    await p.goto(`${origin}/index.html`);
    await waitPlaying(p);
    if ((await p.eval("Module.stagebookSaveMode")) !== "owned") throw new Error("a stale record kept the save from the tab");
    await p.goto(`${origin}/blank.html`);
    await p.waitFor("document.readyState === 'complete'");
    const left = await p.eval(`localStorage.getItem("stagebook-save-lock")`);
    if (left !== null) throw new Error(`the closed tab left its record: ${left}`);
  });
});

test("a corrupt save in IndexedDB is moved aside and play goes on", async (browser) => {
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.goto(`${origin}/blank.html`);
    await page.waitFor("document.readyState === 'complete'");
    // The save folder's database as the page keeps it, holding a file that is no store.
    await page.eval(`new Promise((ok, bad) => {
      const req = indexedDB.open("/save", 21);
      req.onupgradeneeded = () => { const s = req.result.createObjectStore("FILE_DATA"); s.createIndex("timestamp", "timestamp", { unique: false }); };
      req.onerror = () => bad(req.error);
      req.onsuccess = () => {
        const db = req.result, tx = db.transaction(["FILE_DATA"], "readwrite");
        const junk = new TextEncoder().encode("SQLite format 3\\u0000" + "this is not a database ".repeat(300));
        tx.objectStore("FILE_DATA").put({ timestamp: new Date(), mode: 33188, contents: junk }, "/save/progress.db");
        tx.oncomplete = () => { db.close(); ok(true); };
        tx.onerror = () => bad(tx.error);
      };
    })`);
    await page.goto(`${origin}/index.html`);
    await waitPlaying(page);
    await sleep(500);
    const log = page.consoleText();
    if (!/corrupt/i.test(log)) throw new Error("no log line about the damaged save");
    const files = await page.eval("FS.readdir('/save')");
    if (!files.some((f) => f.startsWith("progress.db.corrupt-"))) throw new Error(`the save folder holds ${files}`);
    if (page.exceptions.length) throw new Error(`exceptions: ${page.exceptions.join(" | ")}`);
  });
});

test("storage refused: the game plays on without saving and says so", async (browser) => {
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.send("Page.addScriptToEvaluateOnNewDocument", {
      source: `Object.defineProperty(window, "indexedDB", { get() { return { open() { throw new DOMException("The user denied permission to access the database.", "SecurityError"); } }; } });`,
    });
    await page.goto(`${origin}/index.html`);
    await waitPlaying(page);
    const s = await page.eval("window.stagebook");
    if (!s.notices.some((n) => n.includes("without saving"))) throw new Error(`the page said ${JSON.stringify(s.notices)}`);
    if ((await page.eval("Module.stagebookSaveMode")) !== "none") throw new Error("the page still tries to save");
  });
});

test("data that fails to download gives a message, not a blank page", async (browser) => {
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.send("Fetch.enable", { patterns: [{ urlPattern: "*stagebook.data*" }] });
    const off = browser.on((msg) => {
      if (msg.sessionId === page.sessionId && msg.method === "Fetch.requestPaused")
        page.send("Fetch.failRequest", { requestId: msg.params.requestId, errorReason: "ConnectionReset" }).catch(() => {});
    });
    await page.goto(`${origin}/index.html`);
    await page.waitFor("window.stagebook && window.stagebook.state === 'failed'", 20000, "the failure message");
    off();
    const text = await page.eval("document.getElementById('message').hidden ? '' : document.getElementById('message').textContent");
    if (!/did not download/.test(text)) throw new Error(`the message says "${text}"`);
  });
});

test("a browser without WebAssembly gets a message", async (browser) => {
  await withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: "delete window.WebAssembly;" });
    await page.goto(`${origin}/index.html`);
    await page.waitFor("window.stagebook && window.stagebook.state === 'failed'", 10000, "the failure message");
    const text = await page.eval("document.getElementById('message').textContent");
    if (!/WebAssembly/.test(text)) throw new Error(`the message says "${text}"`);
  });
});

// The README's pictures of the game in the browser: a desktop window and a phone.
if (pictures) {
  test("pictures", async (browser) => {
    for (const [name, w, h, dpr, script] of [
      ["web-desktop", 1280, 800, 1, "docs/screenshots/scripts/typing.txt"],
      ["web-phone-ar", 412, 892, 2, "docs/screenshots/scripts/typing-ar.txt"],
    ])
      await withContext(browser, async (newPage) => {
        const page = await newPage({ width: w, height: h });
        await page.send("Emulation.setDeviceMetricsOverride", { width: w, height: h, deviceScaleFactor: dpr, mobile: dpr > 1 });
        await page.goto(scriptUrl(join(repo, script)));
        await waitScript(page);
        writeFileSync(join(resolve(repo, pictures), `${name}.png`), await page.screenshot());
      });
  });
}

// Real-time play with sound at 1080x1920: home, chapter 1, the story's first passages, with a
// look at the in-story menu now and then. Gives the page's `--stats` lines and their figures:
// the window's frames (all, and those that drew) and the page's whole frame calls (the frame,
// then picture and sound making between frames).
async function realTimePlay(browser) {
  return withContext(browser, async (newPage) => {
    const page = await newPage();
    await page.goto(`${origin}/index.html?stats`);
    await openChapters(page);
    await tap(page, "Play");
    await waitScreen(page, /^screen: (story|ad:)/m, 30000);
    await closeAds(page);
    for (let i = 0; i < 20; i++) {
      await sleep(700);
      await tap(page, "MenuButton").catch(() => {});
      await page.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Escape", code: "Escape", windowsVirtualKeyCode: 27 });
    }
    await page.eval("Module._stagebook_stats(), 1");
    await sleep(300);
    const audio = await page.eval("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'");
    const lines = page.console.map((l) => l.text)
      .filter((l) => /^(DEBUG|renderer|frames drawn|frame time|page frames|peak texture|picture making|sound making)/.test(l));
    const num = (re) => { for (const l of lines) { const m = l.match(re); if (m) return Number(m[1]); } return NaN; };
    const figures = {
      drawnP50: num(/frames that drew: p50 ([\d.]+)/), drawnP99: num(/frames that drew: p50 [\d.]+ ms, p99 ([\d.]+)/),
      drawnMax: num(/frames that drew: .*max ([\d.]+)/), allMax: num(/^frame time: .*?max ([\d.]+)/),
      pageP50: num(/^page frames.*p50 ([\d.]+)/), pageP99: num(/^page frames.*p99 ([\d.]+)/),
      pageMax: num(/^page frames.*max ([\d.]+)/), pictureStep: num(/^picture making.*step ([\d.]+)/),
      soundStep: num(/^sound making.*step ([\d.]+)/),
    };
    return { audio, lines, figures };
  });
}

if (frameRuns > 0) {
  // The frame figures of several real-time plays, each and their medians (the machine is
  // shared, so one run says little).
  test("frame times", async (browser) => {
    const runs = [];
    for (let i = 0; i < frameRuns; i++) {
      const play = await realTimePlay(browser);
      if (play.audio !== "running") console.log(`run ${i + 1}: audio ${play.audio}`);
      runs.push(play.figures);
      console.log(`run ${i + 1}: ${JSON.stringify(play.figures)}`);
      if (process.env.WEB_DEBUG) console.log(play.lines.join("\n"));
    }
    const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
    facts.frameRuns = runs.length;
    facts.frameMedians = Object.fromEntries(Object.keys(runs[0]).map((k) => [k, median(runs.map((r) => r[k]))]));
  });
}

if (figures) {
  test("figures", async (browser) => {
    const sizes = {};
    for (const f of readdirSync(webDir).filter((f) => /\.(html|js|css|wasm|data)$/.test(f))) {
      const b = readFileSync(join(webDir, f));
      sizes[f] = { raw: b.length, gzip: gzipSync(b, { level: 9 }).length,
        brotli: brotliCompressSync(b, { params: { [zc.BROTLI_PARAM_QUALITY]: 11 } }).length };
    }
    facts.sizes = sizes;
    // First frames of a few fresh loads.
    const firsts = [];
    for (let i = 0; i < 3; i++)
      await withContext(browser, async (newPage) => {
        const page = await newPage();
        await page.goto(`${origin}/index.html`);
        firsts.push((await waitPlaying(page)).firstFrameMs);
      });
    facts.firstFrames = firsts;
    const play = await realTimePlay(browser);
    facts.realTimeAudio = play.audio;
    facts.realTimeStats = play.lines;
    // Chapter 1 played through at 1080x1920, every frame drawn and timed.
    const lines = ["close-ad", "press Play", "press Play", "wait 1.5", "close-ad", "wait 2"];
    lines.push("advance 400", "advance 400");  // to the change room, then to the end
    await withContext(browser, async (newPage) => {
      const page = await newPage();
      const url = `${origin}/index.html?stats&script=${encodeURIComponent(lines.join(";"))}`;
      let peak = 0;
      const sampler = setInterval(() => { peak = Math.max(peak, browser.rendererPeakBytes()); }, 500);
      await page.goto(url);
      await waitScript(page, 900000);
      clearInterval(sampler);
      peak = Math.max(peak, browser.rendererPeakBytes());
      facts.chapterPeakRendererBytes = peak;
      facts.wasmHeapBytes = await page.eval("HEAP8.length");
      facts.chapterStats = page.console.map((l) => l.text).filter((l) => /^(advance|frames drawn|frame time|peak)/.test(l));
    });
  });
}

// --- Run ----------------------------------------------------------------------------------
let passed = 0, failed = 0;
const browser = new Browser();
try {
  for (const c of cases) {
    if (only && !c.name.includes(only)) continue;
    const t0 = Date.now();
    try {
      await c.fn(browser);
      passed++;
      console.log(`ok - ${c.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      failed++;
      console.log(`not ok - ${c.name}: ${e.message}`);
    }
  }
} finally {
  await browser.close();
  server.close();
  rmSync(scratch, { recursive: true, force: true });
}
if (Object.keys(facts).length) console.log(JSON.stringify(facts, null, 1));
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
