// The page around the game: checks the browser, shows the download, starts the game with the
// script of the address (?script=...), passes the back gesture and the page being hidden on,
// and says in words what went wrong. window.stagebook tells a test what the page is doing.
(function () {
  "use strict";
  var params = new URLSearchParams(location.search);
  var state = (window.stagebook = {
    state: "loading",
    startedAt: performance.now(),
    firstFrameMs: null,
    notices: [],
    scriptDone: null,
    saves: 0,
  });
  var loading = document.getElementById("loading");
  var fill = loading.querySelector(".fill");
  var status = loading.querySelector(".status");
  var messageBox = document.getElementById("message");
  var noticeBox = document.getElementById("notice");
  var canvas = document.getElementById("canvas");

  function fail(text) {
    if (state.state === "failed") return;
    state.state = "failed";
    state.failure = text;
    loading.hidden = true;
    messageBox.textContent = text;
    messageBox.hidden = false;
    console.error("page: " + text);
  }

  var noticeTimer = null;
  function notice(text) {
    state.notices.push(text);
    console.warn("page: " + text);
    noticeBox.textContent = text;
    noticeBox.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { noticeBox.hidden = true; }, 8000);
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("This browser cannot run the game: it has no WebAssembly. " +
         "Open the page in a current browser (Chrome, Firefox, Safari or Edge).");
    return;
  }

  function progress(share, text) {
    var pct = Math.max(0, Math.min(100, Math.round(share * 100)));
    fill.style.width = pct + "%";
    loading.setAttribute("aria-valuenow", String(pct));
    if (text) status.textContent = text;
  }

  var args = [];
  var script = params.get("script");
  if (script !== null) args.push("--script", script.replace(/;/g, "\n"));
  if (params.has("stats")) args.push("--stats", "on");
  args.push("--size", window.innerWidth + "x" + window.innerHeight);

  // Sound may only start after a tap; until then the page says so once the game shows.
  function audioContext() {
    return (window.Module && Module.SDL2 && Module.SDL2.audioContext) || null;
  }
  function soundHint() {
    var ctx = audioContext();
    if (script === null && ctx && ctx.state !== "running")
      notice("Sound starts at your first tap.");
  }

  window.Module = {
    canvas: canvas,
    arguments: args,
    stagebookPage: {
      notice: notice,
      saved: function () { state.saves += 1; },
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      if (!text) return;
      var m = text.match(/\(([\d.]+)\/([\d.]+)\)/);
      if (m) progress(Number(m[1]) / Math.max(1, Number(m[2])), "Downloading the game…");
      else if (state.state === "loading") status.textContent = "Starting…";
    },
    monitorRunDependencies: function () {},
    onAbort: function (what) {
      fail("The game could not start (" + what + "). Check the connection and reload the page.");
    },
    stagebookFirstFrame: function () {
      state.state = "playing";
      // From the start of the page's navigation.
      state.firstFrameMs = performance.now();
      loading.hidden = true;
      console.log("page: first frame after " + Math.round(state.firstFrameMs) + " ms");
      setTimeout(soundHint, 500);
    },
    stagebookScriptDone: function (failed) {
      state.scriptDone = failed ? "failed" : "done";
    },
  };

  // A failed download of the data or the code throws outside the game, and so does a fault
  // of the game as it starts: either is shown in words.
  window.addEventListener("error", function (e) {
    if (state.state !== "loading") return;
    var text = String((e && e.message) || e);
    if (/network|fetch|stagebook\.(data|wasm|js)|\b[45]\d\d\b|not found/i.test(text))
      fail("The game's data did not download (" + text + "). " +
           "Check the connection and reload the page.");
    else
      fail("The game stopped as it started (" + text + "). Reload the page; " +
           "if it happens again, this browser may not run it.");
  });
  window.addEventListener("unhandledrejection", function (e) {
    if (state.state !== "loading") return;
    fail("The game did not download (" + String(e.reason) + "). " +
         "Check the connection and reload the page.");
  });

  // The game's back key: Escape arrives through SDL; the browser's back gesture is caught
  // with one history entry of the page's own, put back each time it is used.
  if (window.history && history.pushState) {
    history.pushState({ stagebook: true }, "");
    window.addEventListener("popstate", function () {
      history.pushState({ stagebook: true }, "");
      if (Module._stagebook_back) Module._stagebook_back();
    });
  }

  // Hidden or closed, the page may get no further frame: the game saves now.
  function hidden() {
    if (state.state === "playing" && Module._stagebook_page_hidden) Module._stagebook_page_hidden();
  }
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") hidden();
  });
  window.addEventListener("pagehide", hidden);

  // The game follows the window's resize events, and lays out for the canvas's size on the
  // page times the pixel ratio. The canvas can change size with no such event (the address
  // bar of a phone sliding away under 100dvh, a turn whose event came before the new size):
  // then the page sends the event itself, once the size it shows and the pixels differ.
  if (window.ResizeObserver) {
    new ResizeObserver(function () {
      if (state.state !== "playing") return;
      var r = canvas.getBoundingClientRect(), dpr = window.devicePixelRatio || 1;
      if (Math.floor(r.width * dpr) !== canvas.width || Math.floor(r.height * dpr) !== canvas.height)
        window.dispatchEvent(new Event("resize"));
    }).observe(canvas);
  }

  // Taps reach the canvas; the keyboard follows them there.
  canvas.addEventListener("pointerdown", function () { canvas.focus(); noticeBox.hidden = true; });
  window.addEventListener("keydown", function (e) {
    // Backspace and the arrows must not scroll or leave the page.
    if (["Backspace", "ArrowUp", "ArrowDown", " "].indexOf(e.key) >= 0) e.preventDefault();
  });

  var code = document.createElement("script");
  code.src = "stagebook.js";
  code.onerror = function () {
    fail("The game did not download (stagebook.js). Check the connection and reload the page.");
  };
  document.body.appendChild(code);
})();
