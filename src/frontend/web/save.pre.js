// Runs inside the game's module before it starts: the save folder /save lives in IndexedDB.
// It is read in before the game starts; a tab that holds the save's lock owns it and writes
// it back after every flush of the game (stagebookPersist), one copy at a time. A tab
// without the lock (another tab plays) and a browser that refuses storage play without
// saving, and the page says so once.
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

  function takeLock() {
    // A second tab on the same save would overwrite the first one's progress: the lock
    // is held for as long as the tab lives, and a tab that cannot have it saves nothing.
    if (!(navigator.locks && navigator.locks.request)) return start("owned");
    var decided = false;
    navigator.locks
      .request("stagebook-save", { ifAvailable: true }, function (lock) {
        decided = true;
        if (!lock) {
          say("The game is open in another tab: this tab plays without saving.");
          start("shared");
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
