// The player's folder in the browser: a small IndexedDB database of our own, one record per kept
// file (its name in the folder: {bytes, time}). Before the game's main() the records are read into
// the folder SDL gives the game (SDL_GetPrefPath: /libsdl/quellivox/Quellivox/, in memory), so the
// game reads its save as on a desktop; each save goes back in one transaction and is read back.
//
// What is kept is never lost to the database's own troubles: a record that cannot be read as a
// file is kept aside (as "<name>.damaged-<stamp>", the newest three of them), a readable one is
// never deleted, and a database left at a version of another build, or without its stores, is
// made anew around the records that can still be read. Files kept aside are never read at start.
// Saves of the player's files that an older build kept (Emscripten's IDBFS, database "/libsdl")
// are copied across once.
Module["qvPlayerStore"] = (function () {
  var NAME = "quellivox", VERSION = 1;
  var FILES = "files", MARKS = "marks";  // the files; what was done once (the copy of the old saves)
  var FOLDER = "/libsdl/quellivox/Quellivox";
  var OLD = "/libsdl", OLD_STORE = "FILE_DATA";
  var KEPT_ASIDE = 3;
  var db = null;          // the open database, or null (gone: opened again for the next save)
  var opening = null;     // a promise of it while it opens
  var atStart = {};       // name: the bytes the folder was given at start

  function keptAside(name) { return /\.damaged-/.test(name); }
  function fileName(name) { return typeof name === "string" && name !== "" && name !== "." && name !== ".." && name.indexOf("/") < 0; }
  function leftover(name) { return /\.tmp\d*$/.test(name); }  // a save's temporary file
  function bytesOf(value) {
    var b = value && typeof value === "object" ? value["bytes"] : null;
    if (b instanceof Uint8Array) return b;
    if (b instanceof ArrayBuffer) return new Uint8Array(b);
    return null;
  }
  function timeOf(value) {
    var t = value && value["time"];
    if (t instanceof Date) t = t.getTime();
    return typeof t === "number" && isFinite(t) && t > 0 ? t : Date.now();
  }
  function same(a, b) {
    if (!a || !b || a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }
  function stamp() {
    var d = new Date(), two = function (n) { return (n < 10 ? "0" : "") + n; };
    return "" + d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + "-" + two(d.getHours()) +
           two(d.getMinutes()) + two(d.getSeconds());
  }
  function asked(request) {
    return new Promise(function (done, fail) {
      request.onsuccess = function () { done(request.result); };
      request.onerror = function (e) { e.preventDefault(); fail(request.error); };
    });
  }
  function finished(tx) {
    return new Promise(function (done, fail) {
      tx.oncomplete = function () { done(); };
      tx.onerror = function (e) { e.preventDefault(); };  // the abort that follows says it
      tx.onabort = function () { fail(tx.error || new DOMException("the transaction was aborted", "AbortError")); };
    });
  }

  function makeStores(d) {
    if (!d.objectStoreNames.contains(FILES)) d.createObjectStore(FILES);
    if (!d.objectStoreNames.contains(MARKS)) d.createObjectStore(MARKS);
  }
  function whole(d) { return d.objectStoreNames.contains(FILES) && d.objectStoreNames.contains(MARKS); }

  // Opens the database at `version` (none: as it is); `upgrade(d, tx)` makes or mends its stores.
  function openAt(version, upgrade) {
    return new Promise(function (done, fail) {
      var r = version === undefined ? indexedDB.open(NAME) : indexedDB.open(NAME, version);
      r.onupgradeneeded = function () { if (upgrade) upgrade(r.result, r.transaction); };
      r.onsuccess = function () {
        var d = r.result;
        // Another tab's build, or the player's browser, wants the database: let it have it (the
        // next save opens it again).
        d.onversionchange = function () { d.close(); if (db === d) db = null; };
        d.onclose = function () { if (db === d) db = null; };
        done(d);
      };
      r.onerror = function (e) { e.preventDefault(); fail(r.error); };
      r.onblocked = function () { console.warn("quellivox: the saved game waits for another tab to close it"); };
    });
  }

  // A database of another version, or without its stores: its readable records, then the
  // database made anew with them.
  function rebuild(why) {
    console.warn("quellivox: the saved game's database is made anew (" + why + "); what can be read is kept");
    return openAt(undefined, null).then(function (d) {
      var kept = [];
      if (!d.objectStoreNames.contains(FILES)) {
        d.close();
        return kept;
      }
      var s = d.transaction(FILES).objectStore(FILES);
      return Promise.all([asked(s.getAllKeys()), asked(s.getAll())]).then(function (got) {
        for (var i = 0; i < got[0].length; ++i) {
          if (fileName(got[0][i])) kept.push([got[0][i], got[1][i]]);
        }
        d.close();
        return kept;
      }, function () { d.close(); return kept; });
    }).then(function (kept) {
      return asked(indexedDB.deleteDatabase(NAME)).then(function () {
        return openAt(VERSION, function (d, tx) {
          makeStores(d);
          var files = tx.objectStore(FILES);
          kept.forEach(function (k) { files.put(k[1], k[0]); });
        });
      });
    });
  }

  function open() {
    return openAt(VERSION, makeStores).then(function (d) {
      if (whole(d)) return d;
      d.close();
      return rebuild("its stores are missing");
    }, function (e) {
      if (e && e.name === "VersionError") return rebuild("it was left at another version");
      throw e;
    });
  }

  // The open database, opened again when it went away.
  function database() {
    if (db) return Promise.resolve(db);
    if (!opening) {
      opening = open().then(function (d) { db = d; opening = null; return d; },
                            function (e) { opening = null; throw e; });
    }
    return opening;
  }

  // The saves an older build kept in IDBFS's database, as {name: record}; nothing where there is
  // none (its open is given up before it makes one).
  function oldSaves() {
    return new Promise(function (done) {
      var found = {};
      var r;
      try { r = indexedDB.open(OLD); } catch (e) { done(found); return; }
      r.onupgradeneeded = function (e) { if (e.oldVersion === 0) r.transaction.abort(); };
      r.onerror = function (e) { e.preventDefault(); done(found); };
      r.onsuccess = function () {
        var old = r.result;
        if (!old.objectStoreNames.contains(OLD_STORE)) { old.close(); done(found); return; }
        var prefix = FOLDER + "/";
        var tx = old.transaction(OLD_STORE);
        var c = tx.objectStore(OLD_STORE).openCursor(IDBKeyRange.bound(prefix, prefix + "\uffff"));
        c.onsuccess = function () {
          var at = c.result;
          if (!at) return;
          var name = String(at.key).slice(prefix.length);
          var contents = at.value && at.value["contents"];
          if (fileName(name) && !keptAside(name) && !leftover(name) && contents instanceof Uint8Array) {
            found[name] = {"bytes": contents, "time": timeOf({"time": at.value["timestamp"]})};
          }
          at.continue();
        };
        tx.oncomplete = function () { old.close(); done(found); };
        tx.onabort = function () { old.close(); done(found); };
      };
    });
  }

  function copyOldSaves(d) {
    return asked(d.transaction(MARKS).objectStore(MARKS).get("idbfs")).then(function (copied) {
      if (copied) return undefined;
      return oldSaves().then(function (found) {
        var tx = d.transaction([FILES, MARKS], "readwrite");
        var files = tx.objectStore(FILES);
        files.getAllKeys().onsuccess = function (e) {
          var have = {};
          e.target.result.forEach(function (k) { have[k] = true; });
          Object.keys(found).forEach(function (name) { if (!have[name]) files.put(found[name], name); });
          tx.objectStore(MARKS).put(true, "idbfs");
        };
        return finished(tx);
      });
    });
  }

  // The records kept aside beyond the newest few are removed (in transaction tx).
  function pruneKeptAside(files, also) {
    files.getAllKeys().onsuccess = function (e) {
      var aside = e.target.result.filter(keptAside).concat(also || []);
      aside = aside.filter(function (k, i) { return aside.indexOf(k) === i; }).sort();
      aside.slice(0, Math.max(0, aside.length - KEPT_ASIDE)).forEach(function (k) { files.delete(k); });
    };
  }

  // The records into the folder, those kept aside left out; one that is no file is kept aside.
  function readIn(d) {
    var files = d.transaction(FILES).objectStore(FILES);
    return asked(files.getAllKeys()).then(function (keys) {
      var names = keys.filter(function (k) { return fileName(k) && !keptAside(k) && !leftover(k); });
      var s = d.transaction(FILES).objectStore(FILES);
      return Promise.all(names.map(function (k) { return asked(s.get(k)); })).then(function (values) {
        var unreadable = [];
        FS.mkdirTree(FOLDER);
        names.forEach(function (name, i) {
          var bytes = bytesOf(values[i]);
          if (!bytes) {
            unreadable.push([name, values[i]]);
            return;
          }
          var path = FOLDER + "/" + name, t = timeOf(values[i]);
          FS.writeFile(path, bytes);
          FS.utime(path, t, t);
          atStart[name] = bytes;
        });
        if (!unreadable.length) return undefined;
        var tx = d.transaction(FILES, "readwrite");
        var w = tx.objectStore(FILES), aside = [];
        unreadable.forEach(function (u) {
          var to = u[0] + ".damaged-" + stamp();
          console.warn("quellivox: the kept " + u[0] + " cannot be read; kept aside as " + to);
          w.put(u[1], to);
          w.delete(u[0]);
          aside.push(to);
        });
        pruneKeptAside(w, aside);
        return finished(tx);
      });
    });
  }

  // Before main(): the folder from the database (a start without it when it cannot be opened).
  function load() {
    if (!window.indexedDB) {
      console.warn("quellivox: this browser keeps no saved game");
      return Promise.resolve();
    }
    return database().then(function (d) {
      return copyOldSaves(d).then(function () { return readIn(d); });
    }).catch(function (e) {
      console.warn("quellivox: the saved game could not be read (" + e + "); starting without it");
      try { FS.mkdirTree(FOLDER); } catch (ignored) {}
    });
  }

  function kind(e) {
    if (e && e.name === "QuotaExceededError") return "full";
    if (!e || e.name === "InvalidStateError" || e.name === "NotFoundError" || e.name === "VersionError" ||
        e.name === "UnknownError") return "unavailable";
    return "failed";
  }

  // Writes the records (name: bytes) and removes the names in `gone`, in one transaction, then
  // reads them back; resolves when all of it is in, else rejects with "full", "unavailable" or
  // "failed" (and the error).
  var writes = 0, lastWrite = {};  // name: the number of its latest write
  function write(records, gone) {
    var names = Object.keys(records);
    var mine = ++writes;
    names.forEach(function (name) { lastWrite[name] = mine; });
    return database().then(function (d) {
      var tx;
      try {
        tx = d.transaction(FILES, "readwrite");
      } catch (e) {  // closed under us: opened again for the next save
        if (db === d) db = null;
        throw e;
      }
      var files = tx.objectStore(FILES);
      names.forEach(function (name) { files.put({"bytes": records[name], "time": Date.now()}, name); });
      (gone || []).forEach(function (name) { files.delete(name); });
      if (names.some(keptAside)) pruneKeptAside(files, names.filter(keptAside));
      var landed = finished(tx);
      if (tx.commit) tx.commit();
      return landed.then(function () {
        var s = d.transaction(FILES).objectStore(FILES);
        return Promise.all(names.map(function (name) { return asked(s.get(name)); }));
      }).then(function (back) {
        names.forEach(function (name, i) {
          // (a later save of the file may already be in: that one is read back itself)
          if (!same(bytesOf(back[i]), records[name]) && lastWrite[name] === mine &&
              !(keptAside(name) && back[i] === undefined)) {
            throw new DOMException(name + " read back differs", "DataError");
          }
        });
      });
    }).catch(function (e) {
      throw {"kind": kind(e), "error": e};
    });
  }

  function read(path) {
    var node = FS.lookupPath(path).node;
    return new Uint8Array(MEMFS.getFileDataAsTypedArray(node));
  }

  return {
    folder: FOLDER,
    load: load,
    write: write,
    read: read,
    nameOf: function (path) { return path.indexOf(FOLDER + "/") === 0 ? path.slice(FOLDER.length + 1) : null; },
    keptAside: keptAside,
    leftover: leftover,
    atStart: atStart,
    close: function () { if (db) db.close(); db = null; }
  };
})();
