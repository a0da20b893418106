// Before the game's main(): the player's folder is read from the browser's storage
// (player_store.js), so the game reads its save as on a desktop. (engine/platform/web/page.cpp
// writes each save back at once.)
//
// One tab plays at a time: the one opened last. It holds the lock "quellivox-player" while it
// plays. A new tab (or the same page reloaded) asks the one playing to let go ("take"); that one
// answers ("going"), stores what it must, waits for its save to be in the database, shows a card
// and lets go of the lock; only then does the new tab read the folder. So two tabs never write
// over each other's passes. A tab that does not answer within 3 s, or does not let go within 3 s
// of its answer (the browser froze it, or it hangs), has the play taken from it ("taken"); when it comes back it finds it lost the lock,
// writes nothing more and shows the card.
Module["preRun"] = [].concat(Module["preRun"] || [], [function () {
  var LOCK = "quellivox-player", ANSWER_MS = 3000;
  var store = Module["qvPlayerStore"];
  var page = Module["qvPage"] || (Module["qvPage"] = {});
  addRunDependency("quellivox-store");
  var load = function () {
    store.load().then(function () { removeRunDependency("quellivox-store"); });
  };
  if (!navigator.locks || !window.BroadcastChannel) {
    page.holding = true;
    load();  // an old browser: no way to tell the tabs apart
    return;
  }
  var card = function () {
    if (Module["showCard"]) Module["showCard"]("The game is open in another tab", "Tap to play here");
  };
  // The play went to another tab: nothing more is written; the game (when it runs) says so in its
  // own words.
  page.lost = function () {
    if (page.away && !page.holding) return;
    page.holding = false;
    if (page.playing && !page.away) {
      page.away = true;
      _qv_page_away();
    } else if (!page.away) {
      page.away = true;
      card();
    }
  };
  var channel = new BroadcastChannel("quellivox");
  page.channel = channel;
  var answered = false;
  channel.onmessage = function (e) {
    if (e.data === "going") {
      page.answered();
    } else if (e.data === "taken") {
      if (page.holding) page.lost();
    } else if (e.data === "take" && !page.away) {
      channel.postMessage("going");
      if (page.playing) {
        _qv_page_away();  // stores, then lets go once the save is in (page.cpp)
      } else {
        page.away = true;  // not started yet: give the lock up as soon as it comes
      }
    }
  };
  // Which lock is ours: the client that holds it when it is given to this page.
  var play = function () {
    if (page.away) {  // asked to let go before it began (the game's own words are not loaded yet)
      card();
      return undefined;
    }
    page.holding = true;
    page.playing = true;
    navigator.locks.query().then(function (s) {
      s.held.forEach(function (l) { if (l.name === LOCK) page.client = l.clientId; });
    });
    load();
    return new Promise(function (release) { page.release = release; });
  };
  // Each request's promise fails when the lock it gave is taken from this page (or when it is
  // given up before it was granted: then nothing was lost).
  var took = false;
  var ask = function (options) {
    var granted = false;
    navigator.locks.request(LOCK, options, function () {
      granted = took = true;
      return play();
    }).catch(function () { if (granted) page.lost(); });
  };
  var waiting = new AbortController();
  var timer = 0;
  var wait = function () {
    clearTimeout(timer);
    timer = setTimeout(function () {
      if (took || page.away) return;
      console.warn("quellivox: the tab that played " + (answered ? "does not let go" : "does not answer") + "; playing here");
      waiting.abort();
      ask({steal: true});
      channel.postMessage("taken");
    }, ANSWER_MS);
  };
  page.answered = function () {  // the tab that plays is letting go: it has as long again
    if (answered) return;
    answered = true;
    wait();
  };
  channel.postMessage("take");
  ask({signal: waiting.signal});
  wait();
  // A page the browser froze and woke again checks that it still holds the play before it writes
  // (the lock may have been taken meanwhile).
  document.addEventListener("freeze", function () { page.unsure = true; });
  document.addEventListener("resume", function () {
    page.unsure = true;
    navigator.locks.query().then(function (s) {
      var mine = s.held.some(function (l) { return l.name === LOCK && (!page.client || l.clientId === page.client); });
      page.unsure = false;
      if (!mine) {
        page.lost();
      } else if (page.afterCheck) {
        var then = page.afterCheck;
        page.afterCheck = null;
        then();
      }
    });
  });
}]);
