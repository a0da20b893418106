// Before the game's main(): the player's folder comes from the browser's IndexedDB. SDL keeps a
// program's per-user files under /libsdl/<org>/<app>/ in a browser; that folder is mounted from
// the database and loaded before the game starts, so the game reads its save as on a desktop.
// (engine/platform/web/page.cpp writes each save back at once.)
Module["preRun"] = [].concat(Module["preRun"] || [], [function () {
  var mount = "/libsdl";
  FS.mkdir(mount);
  FS.mount(IDBFS, {}, mount);
  Module["qvStoreMount"] = mount;
  addRunDependency("quellivox-store");
  FS.syncfs(true, function (err) {
    if (err) console.warn("quellivox: the saved game could not be read (" + err + "); starting without it");
    removeRunDependency("quellivox-store");
  });
}]);
