// The page the game runs in: the canvas, its pixels, the page's own events, the kept folder in IndexedDB, the quit card.
#include "engine/platform/web/page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <exception>
#include <map>
#include <utility>

namespace engine::web {

namespace {

Listeners g_listeners;
std::map<int, std::function<void(int)>> g_pending;  // answers the page owes, by their number
int g_nextPending = 1;

int owe(std::function<void(int)> done) {
    const int id = g_nextPending++;
    g_pending[id] = std::move(done);
    return id;
}

}  // namespace

}  // namespace engine::web

// What the page's listeners call (by their names, from JavaScript).
extern "C" {
EMSCRIPTEN_KEEPALIVE void qv_page_visibility(int hidden) {
    if (engine::web::g_listeners.visibility) engine::web::g_listeners.visibility(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void qv_page_leaving() {
    if (engine::web::g_listeners.leaving) engine::web::g_listeners.leaving();
}
EMSCRIPTEN_KEEPALIVE void qv_page_back() {
    if (engine::web::g_listeners.back) engine::web::g_listeners.back();
}
EMSCRIPTEN_KEEPALIVE void qv_page_frame(int displayFrame) {
    // A fault in a frame stops the game: said on the page and in the console, not left as a
    // picture that no longer answers.
    try {
        if (engine::web::g_listeners.frame) engine::web::g_listeners.frame(displayFrame != 0);
    } catch (const std::exception& e) {
        engine::web::stopped(e.what());
    } catch (...) {
        engine::web::stopped("an unknown error");
    }
}
EMSCRIPTEN_KEEPALIVE void qv_page_away() {
    if (engine::web::g_listeners.away) engine::web::g_listeners.away();
}
EMSCRIPTEN_KEEPALIVE void qv_page_answer(int id, int answer) {
    auto it = engine::web::g_pending.find(id);
    if (it == engine::web::g_pending.end()) return;
    auto done = std::move(it->second);
    engine::web::g_pending.erase(it);
    if (done) done(answer);
}
}

namespace {

// The canvas's 2D context, opaque (the picture has no see-through pixels), made once.
EM_JS(void, qv_show_pixels, (const void* pixels, int w, int h, const int* rects, int n), {
    var canvas = Module["canvas"];
    var page = Module["qvPage"] || (Module["qvPage"] = {});
    if (!page.context || page.context.canvas !== canvas) page.context = canvas.getContext("2d", {alpha: false});
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4), w, h);
    for (var i = 0; i < n; ++i) {
        var r = (rects >> 2) + 4 * i;
        page.context.putImageData(image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
});

// One callback at a time: at the display's next frame, or from a timer; input (and the page
// shown again) turns a waiting timer into the display's next frame at once.
EM_JS(void, qv_call_back_after, (double ms, int displayFrame), {
    var page = Module["qvPage"] || (Module["qvPage"] = {});
    if (!page.frame) {
        page.frame = function() {
            page.raf = 0;
            _qv_page_frame(1);
        };
        page.timed = function() {
            page.timer = 0;
            if (!page.raf) _qv_page_frame(0);
        };
        page.wake = function() {
            if (!page.timer) return;
            clearTimeout(page.timer);
            page.timer = 0;
            if (!page.raf) page.raf = requestAnimationFrame(page.frame);
        };
        ["pointerdown", "pointermove", "pointerup", "touchstart", "touchmove", "touchend", "keydown", "keyup",
         "wheel", "resize", "focus"].forEach(function(type) {
            window.addEventListener(type, page.wake, {capture: true, passive: true});
        });
        document.addEventListener("visibilitychange", page.wake);
    }
    if (page.timer) {
        clearTimeout(page.timer);
        page.timer = 0;
    }
    if (page.raf) return;  // already asked for the next display frame
    if (displayFrame) {
        page.raf = requestAnimationFrame(page.frame);
    } else {
        page.timer = setTimeout(page.timed, Math.max(0, ms));
    }
});

EM_JS(void, qv_stopped, (const char* what), {
    var text = UTF8ToString(what);
    console.error("quellivox: the game stopped: " + text);
    if (Module["onAbort"]) Module["onAbort"](text);
});

EM_JS(void, qv_first_picture, (), {
    if (Module["firstFrame"]) Module["firstFrame"]();
});

// The page's events. Hidden and shown (visibilitychange), left (pagehide, and beforeunload where
// pagehide comes too late), and the back key: one extra entry of the tab's history stands for
// the game; going back from it is the back key, and the entry is pushed again. (It is pushed
// after the player's first touch or key too: a browser may skip entries a page pushed before
// anyone used it.)
EM_JS(void, qv_listen, (), {
    var page = Module["qvPage"] || (Module["qvPage"] = {});
    // A phone held sideways (the page's card says to turn it upright) holds the game still as a
    // hidden page does.
    var report = function() {
        _qv_page_visibility(document.visibilityState === "hidden" || page.sideways ? 1 : 0);
    };
    document.addEventListener("visibilitychange", report);
    Module["qvSideways"] = function(on) {
        if (page.sideways === !!on) return;
        page.sideways = !!on;
        report();
    };
    var left = function() { _qv_page_leaving(); };
    window.addEventListener("pagehide", left);
    window.addEventListener("beforeunload", left);
    var push = function() {
        if (!history.state || !history.state["quellivox"]) history.pushState({"quellivox": 1}, "");
    };
    push();
    var used = function() {
        push();
        window.removeEventListener("pointerdown", used, true);
        window.removeEventListener("keydown", used, true);
    };
    window.addEventListener("pointerdown", used, true);
    window.addEventListener("keydown", used, true);
    window.addEventListener("popstate", function() {
        push();
        _qv_page_back();
    });
});

// The player's files go into the page's database (player_store.js) at once: begun in the call, so
// also from a page that is being closed. Each write is answered (qv_page_answer): 0 in and read
// back, 1 the storage is full, 2 no database, 3 refused otherwise. A page that lost the play to
// another tab writes nothing more; one that the browser woke from a freeze first makes sure it
// still holds it.
EM_JS(void, qv_persist_file, (const char* path, int id), {
    var file = UTF8ToString(path);
    var store = Module["qvPlayerStore"];
    var page = Module["qvPage"] || (Module["qvPage"] = {});
    var run = function() {
    if (page.away) return;  // another tab plays on: its saves are the player's now
    var name = store.nameOf(file);
    var answer = function(code, why) {
        if (code === 0) {
            if (page.refused) console.log("quellivox: the game is saved again");
            page.refused = null;
        } else if (page.refused !== why) {  // said once, not at every try again
            page.refused = why;
            console.warn("quellivox: the game could not be saved: " + why);
        }
        _qv_page_answer(id, code);
    };
    var bytes;
    try {
        bytes = store.read(file);
    } catch (e) {
        answer(3, file + " cannot be read (" + e + ")");
        return;
    }
    var records = {};
    records[name] = bytes;
    var written = store.write(records);
    // The tab that takes over waits for this save before it reads the storage.
    page.lastSave = written.catch(function() {});
    written.then(function() {
        answer(0);
    }, function(e) {
        var codes = {"full": 1, "unavailable": 2, "failed": 3};
        var what = {"full": "the browser's storage for this site is full", "unavailable": "the browser's storage cannot be opened",
                    "failed": "the browser's storage refused it"};
        answer(codes[e.kind] || 3, what[e.kind] + " (" + (e.error && e.error.name || e.error) + ")");
    });
    };
    if (page.unsure) {  // (the latest save is the one to write once the check is done)
        page.afterCheck = run;
    } else {
        run();
    }
});

// After the store opened: what it changed in the folder (a save that could not be read kept
// aside, which then goes out of the page's memory: the database keeps it) into the database.
EM_JS(void, qv_persist_folder, (), {
    var store = Module["qvPlayerStore"];
    var page = Module["qvPage"] || (Module["qvPage"] = {});
    if (!store || page.away) return;
    var records = {}, gone = [], any = false;
    var names;
    try {
        names = FS.readdir(store.folder);
    } catch (e) {
        return;
    }
    names.forEach(function(name) {
        if (name === "." || name === ".." || store.leftover(name) || store.atStart[name]) return;
        var path = store.folder + "/" + name;
        if (!FS.isFile(FS.stat(path).mode)) return;
        records[name] = store.read(path);
        any = true;
    });
    Object.keys(store.atStart).forEach(function(name) {
        if (names.indexOf(name) < 0) {
            gone.push(name);
            any = true;
        }
    });
    if (!any) return;
    page.lastSave = store.write(records, gone).then(function() {
        Object.keys(records).forEach(function(name) {
            if (store.keptAside(name)) FS.unlink(store.folder + "/" + name);
        });
        gone.forEach(function(name) { delete store.atStart[name]; });
    }, function(e) {
        console.warn("quellivox: the kept files could not be stored (" + (e.error || e.kind) + ")");
    });
});

EM_JS(void, qv_let_go, (), {
    var page = Module["qvPage"] || (Module["qvPage"] = {});
    page.away = true;
    (page.lastSave || Promise.resolve()).then(function() {
        if (page.release) page.release();
    });
});

EM_JS(void, qv_ask_to_keep_storage, (), {
    var page = Module["qvPage"] || (Module["qvPage"] = {});
    if (page.keepAsked || !navigator.storage || !navigator.storage.persist) return;
    page.keepAsked = true;
    navigator.storage.persist().then(function(kept) {
        console.debug("quellivox: the storage is " + (kept ? "kept" : "not kept") + " when room runs short");
    }, function() {});
});

EM_JS(void, qv_show_card, (const char* title, const char* text), {
    if (Module["showCard"]) Module["showCard"](UTF8ToString(title), UTF8ToString(text));
});

// The page's probe of env(safe-area-inset-*): an element padded by them.
EM_JS(void, qv_safe_insets, (double* out), {
    var probe = document.getElementById("safe");
    var style = probe ? getComputedStyle(probe) : null;
    var sides = ["left", "top", "right", "bottom"];
    for (var i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = style ? parseFloat(style["padding-" + sides[i]]) || 0 : 0;
});

EM_JS(void, qv_set_sideways_text, (const char* text), {
    if (Module["setSidewaysText"]) Module["setSidewaysText"](UTF8ToString(text));
});

EM_JS(void, qv_debug_line, (const char* line), {
    console.debug("quellivox: " + UTF8ToString(line));
});

// (with noopener the browser gives no handle on the new tab, whether it opened one or not)
EM_JS(void, qv_open_in_new_tab, (const char* url), {
    window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
});

EM_JS(int, qv_own_address, (char* out, int size), {
    var address = String(location.href).split("#")[0];
    if (lengthBytesUTF8(address) + 1 > size) return 0;
    stringToUTF8(address, out, size);
    return 1;
});

EM_JS(int, qv_share_sheet, (const char* subject, const char* text, const char* url), {
    if (!navigator.share) return 0;
    var data = {"title": UTF8ToString(subject), "text": UTF8ToString(text)};
    var address = UTF8ToString(url);
    if (address) data["url"] = address;
    if (navigator.canShare && !navigator.canShare(data)) return 0;
    navigator.share(data).catch(function(e) { console.log("quellivox: not shared (" + e.name + ")"); });
    return 1;
});

EM_JS(void, qv_copy_to_clipboard, (const char* text, int id), {
    var value = UTF8ToString(text);
    var copied = navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(value)
                                                                     : Promise.reject(new Error("no clipboard"));
    copied.then(function() { _qv_page_answer(id, 1); }, function(e) {
        console.warn("quellivox: could not copy to the clipboard: " + e);
        _qv_page_answer(id, 0);
    });
});

}  // namespace

namespace engine::web {

void canvasCssSize(double* w, double* h) {
    if (emscripten_get_element_css_size("#canvas", w, h) != EMSCRIPTEN_RESULT_SUCCESS) *w = *h = 0;
}

double devicePixelRatio() { return emscripten_get_device_pixel_ratio(); }

void setCanvasPixels(int w, int h) { emscripten_set_canvas_element_size("#canvas", w, h); }

void safeInsets(double* left, double* top, double* right, double* bottom) {
    double v[4] = {0, 0, 0, 0};
    qv_safe_insets(v);
    *left = v[0];
    *top = v[1];
    *right = v[2];
    *bottom = v[3];
}

void setSidewaysText(const std::string& text) { qv_set_sideways_text(text.c_str()); }

void showPixels(const void* pixels, int w, int h, const int* rects, int n) { qv_show_pixels(pixels, w, h, rects, n); }

void firstPictureShown() { qv_first_picture(); }

void callBackAfter(double ms, bool displayFrame) { qv_call_back_after(ms, displayFrame ? 1 : 0); }

void stopped(const std::string& what) { qv_stopped(what.c_str()); }

void listen(Listeners listeners) {
    g_listeners = std::move(listeners);
    qv_listen();
}

void persistFile(const std::string& path, std::function<void(SaveRefusal)> done) {
    qv_persist_file(path.c_str(), owe([done = std::move(done)](int code) {
        static constexpr SaveRefusal kByCode[] = {SaveRefusal::None, SaveRefusal::StorageFull, SaveRefusal::Unavailable,
                                                  SaveRefusal::Failed};
        if (done) done(code >= 0 && code < 4 ? kByCode[code] : SaveRefusal::Failed);
    }));
}

void persistFolder() { qv_persist_folder(); }

void askToKeepStorage() { qv_ask_to_keep_storage(); }

void showCard(const std::string& title, const std::string& text) { qv_show_card(title.c_str(), text.c_str()); }

void letGo() { qv_let_go(); }

void openInNewTab(const std::string& url) { qv_open_in_new_tab(url.c_str()); }

void debugLine(const std::string& line) { qv_debug_line(line.c_str()); }

std::string ownAddress() {
    char address[2048];
    return qv_own_address(address, int(sizeof address)) ? std::string(address) : std::string();
}

bool shareSheet(const std::string& subject, const std::string& text, const std::string& url) {
    return qv_share_sheet(subject.c_str(), text.c_str(), url.c_str()) != 0;
}

void copyToClipboard(const std::string& text, std::function<void(bool)> done) {
    qv_copy_to_clipboard(text.c_str(), owe([done = std::move(done)](int ok) {
        if (done) done(ok != 0);
    }));
}

}  // namespace engine::web
