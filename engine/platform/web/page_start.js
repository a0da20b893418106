// Before the game's main(): the player's folder comes from the browser's IndexedDB. SDL keeps a
// program's per-user files under /libsdl/<org>/<app>/ in a browser; that folder is mounted from
// the database and loaded before the game starts, so the game reads its save as on a desktop.
// (engine/platform/web/page.cpp writes each save back at once.)
//
// One tab plays at a time: the one opened last. It holds the lock "quellivox-player" while it
// plays. A new tab (or the same page reloaded) asks the one playing to let go; that one stores
// what it must, waits for its save to be in the database, shows a card and lets go of the lock;
// only then does the new tab read the folder. So two tabs never write over each other's passes.
Module["preRun"] = [].concat(Module["preRun"] || [], [function () {
  var mount = "/libsdl";
  FS.mkdir(mount);
  FS.mount(IDBFS, {}, mount);
  Module["qvStoreMount"] = mount;
  var page = Module["qvPage"] || (Module["qvPage"] = {});
  addRunDependency("quellivox-store");
  var load = function () {
    FS.syncfs(true, function (err) {
      if (err) console.warn("quellivox: the saved game could not be read (" + err + "); starting without it");
      removeRunDependency("quellivox-store");
    });
  };
  if (!navigator.locks || !window.BroadcastChannel) {
    load();  // an old browser: no way to tell the tabs apart
    return;
  }
  var channel = new BroadcastChannel("quellivox");
  channel.onmessage = function (e) {
    if (e.data !== "take" || page.away) return;
    if (page.playing) {
      _qv_page_away();  // stores, then lets go once the save is in (page.cpp)
    } else {
      page.away = true;  // not started yet: give the lock up as soon as it comes
    }
  };
  channel.postMessage("take");
  navigator.locks.request("quellivox-player", function () {
    if (page.away) {  // asked to let go before it began (the game's own words are not loaded yet)
      if (Module["showCard"]) Module["showCard"]("The game is open in another tab", "Tap to play here");
      return undefined;
    }
    page.playing = true;
    load();
    return new Promise(function (release) { page.release = release; });
  });
}]);
