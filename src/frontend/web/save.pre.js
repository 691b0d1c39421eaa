// Runs inside the game's module before it starts: the save folder /save lives in IndexedDB.
// It is read in before the game starts; a tab that holds the save's lock owns it and writes
// it back after every flush of the game (stagebookPersist), one copy at a time. A tab
// without the lock (another tab plays) and a browser that refuses storage play without
// saving, and the page says so once. Where the browser has no Web Locks, a record in
// localStorage with a heartbeat stands in for the lock.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  var page = Module.stagebookPage || {};
  var say = page.notice || function (text) { console.warn(text); };
  var saveMode = "owned";
  FS.mkdir("/save");
  var mounted = false;
  try {
    FS.mount(IDBFS, {}, "/save");
    mounted = true;
  } catch (e) {
    console.warn("Saves: the save folder could not be mounted: " + e);
  }
  addRunDependency("stagebook-save");

  function start(mode) {
    saveMode = mode;
    Module.stagebookSaveMode = mode;
    Module.arguments.push("--save", mode);
    removeRunDependency("stagebook-save");
  }

  function shared() {
    say("The game is open in another tab: this tab plays without saving.");
    start("shared");
  }

  // Without Web Locks, a record in localStorage plays the lock's part: the owning tab writes
  // its name and the time there every second and takes the record away when it closes. A
  // record that is not fresh was left by a tab that was killed, and is taken over. An owner
  // that finds its record taken (it was frozen in the background meanwhile) stops saving.
  var lockKey = "stagebook-save-lock", lockFresh = 5000, recordLock = null;
  var me = Date.now().toString(36) + "-" + Math.random().toString(36).slice(2);
  function readRecord(storage) {
    try {
      var r = JSON.parse(storage.getItem(lockKey) || "null");
      return r && typeof r.id === "string" && typeof r.t === "number" ? r : null;
    } catch (e) {
      return null;
    }
  }
  function takeRecord() {
    var storage = null;
    try {
      storage = window.localStorage;
      storage.getItem(lockKey);
    } catch (e) {
      storage = null;
    }
    if (!storage) {
      console.warn("Saves: no lock on the save (no Web Locks, no local storage); this tab saves as the only one");
      return start("owned");
    }
    function othersFresh() {
      var r = readRecord(storage);
      return r && r.id !== me && Date.now() - r.t < lockFresh;
    }
    function write() {
      try {
        storage.setItem(lockKey, JSON.stringify({ id: me, t: Date.now() }));
      } catch (e) {}
    }
    if (othersFresh()) return shared();
    write();
    // Two tabs that start at once both write: the one whose record stays owns the save.
    setTimeout(function () {
      var r = readRecord(storage);
      if (r && r.id !== me) return shared();
      recordLock = {
        // Still this tab's: false once another tab has taken the save over.
        mine: function () {
          var r = readRecord(storage);
          return !r || r.id === me || Date.now() - r.t >= lockFresh;
        },
      };
      setInterval(function () {
        if (saveMode === "owned" && recordLock.mine()) write();
      }, 1000);
      window.addEventListener("pagehide", function () {
        var r = readRecord(storage);
        if (r && r.id === me) storage.removeItem(lockKey);
      });
      window.addEventListener("pageshow", function (e) {
        if (e.persisted && saveMode === "owned" && recordLock.mine()) write();
      });
      start("owned");
    }, 150);
  }

  function takeLock() {
    // A second tab on the same save would overwrite the first one's progress: the lock
    // is held for as long as the tab lives, and a tab that cannot have it saves nothing.
    if (!(navigator.locks && navigator.locks.request)) return takeRecord();
    var decided = false;
    navigator.locks
      .request("stagebook-save", { ifAvailable: true }, function (lock) {
        decided = true;
        if (!lock) {
          shared();
          return undefined;
        }
        start("owned");
        return new Promise(function () {});  // held until the tab closes
      })
      .catch(function (e) {
        if (decided) return;
        console.warn("Saves: no lock on the save (" + e + "); this tab saves as the only one");
        start("owned");
      });
  }

  function refused(why) {
    console.warn("Saves: the browser refused storage (" + why + ")");
    say("This browser does not let the game keep your progress (private browsing or no space): " +
        "the game plays on without saving.");
    start("none");
  }

  if (!mounted) return refused("no save folder");
  try {
    FS.syncfs(true, function (err) {
      if (err) return refused(err.message || err.name || err);
      takeLock();
    });
  } catch (e) {
    refused(e.message || e);
  }

  var busy = false, again = false, toldRefused = false;
  Module.stagebookPersist = function () {
    if (saveMode !== "owned") return;
    if (recordLock && !recordLock.mine()) {
      saveMode = Module.stagebookSaveMode = "shared";
      console.warn("Saves: another tab took the save over; this tab saves no more");
      say("The game was opened in another tab meanwhile: this tab plays on without saving.");
      return;
    }
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        console.warn("Saves: writing the save to IndexedDB failed: " + (err.message || err.name || err));
        if (!toldRefused) {
          toldRefused = true;
          say("Your progress could not be saved in this browser (storage is full or refused): " +
              "the game plays on.");
          if (Module._stagebook_storage_refused) Module._stagebook_storage_refused();
        }
      } else if (page.saved) {
        page.saved();
      }
      if (again) {
        again = false;
        Module.stagebookPersist();
      }
    });
  };
});
