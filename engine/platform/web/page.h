#pragma once
// The page the game runs in (web/index.html), as the browser floor sees it: the canvas and its
// size, the pixels shown on it, the loading picture, the browser's own history for the back key,
// the storage the player state lives in, and the card shown after the game quits. Everything here
// runs on the browser's main thread.
#include <functional>
#include <string>

#include "engine/base/store.h"

namespace engine::web {

// The canvas's size in CSS pixels, and the screen's device pixels per CSS pixel.
void canvasCssSize(double* w, double* h);
double devicePixelRatio();
// The canvas's own pixels (its drawing buffer; the page's CSS stretches it over the page).
void setCanvasPixels(int w, int h);
// The screen's safe-area insets in CSS pixels (the page's env(safe-area-inset-*); 0 where none).
void safeInsets(double* left, double* top, double* right, double* bottom);
// The text of the card a phone held sideways shows (the page's own English one until told).
void setSidewaysText(const std::string& text);

// Shows rectangles of a picture on the canvas: `pixels` is w x h, four bytes a pixel in the
// order red, green, blue, alpha (the canvas's own), rows of w; rects holds n rectangles as
// x, y, w, h.
void showPixels(const void* pixels, int w, int h, const int* rects, int n);
// The first picture is on the canvas: the loading picture goes.
void firstPictureShown();

// What the page tells the game, each as it happens (not at the next frame: a hidden page gets no
// frames, and one being closed none at all).
struct Listeners {
    std::function<void(bool hidden)> visibility;  // the page was hidden (the background) or shown
    std::function<void()> leaving;                // the page is being left (closed, reloaded, navigated)
    std::function<void()> back;                   // the browser's back (a phone's back key)
    std::function<void()> away;                   // the game was opened in another tab, which plays on
    std::function<void(bool displayFrame)> frame;  // the callback callBackAfter() asked for
};
// The callback (Listeners::frame) once: displayFrame, at the display's next frame (its frame
// callback: what is drawn then is on the screen's next picture); else from a timer after about
// `ms` milliseconds (0: as soon as the page's other work allows), which asks for no display
// frame. Either way the player's next touch, click or key or a change of the page's size calls it
// at the display's next frame instead. A later call replaces an earlier one.
void callBackAfter(double ms, bool displayFrame);

// The game stopped on a fault (`what`): said in the console and on the page.
void stopped(const std::string& what);

// Starts listening; the back key takes one entry of the tab's history, pushed again after each use.
void listen(Listeners listeners);

// The player state's storage: the folder the page keeps in its IndexedDB database (read before
// the game starts) and the write of one file of it, in one transaction, begun at once, then read
// back. A save is whole in the database or not there at all; `done` learns later which
// (SaveRefusal::None: it is in), unless the game went on in another tab (then nothing is written).
void persistFile(const std::string& path, std::function<void(SaveRefusal)> done);
// What the store changed in the kept folder when it opened (a file kept aside, one moved away)
// into the database.
void persistFolder();

// The page's sound held (while the page is hidden, or after the game quit) or going on
// (engine/platform/web/audio_output.cpp).
void pauseSound(bool paused);

// A card over the canvas (after the game quit, or went on in another tab) until a tap, which
// starts the game again from its first scene (the page loads anew).
void showCard(const std::string& title, const std::string& text);

// The game let go of the player's storage (it went on in another tab): nothing more is written,
// and once the last save is in the database the other tab may read it and play.
void letGo();

// Asks the browser (once a page) to keep the site's storage when room runs short: without it a
// browser may clear a site's data under pressure, and WebKit clears what scripts stored after
// seven days without a visit (unless the game was added to the home screen).
void askToKeepStorage();

// A line of the game's own log, at the console's verbose level: the game's lines tell how it
// went (a video loaded, a level's draw), which a player's console does not show unless asked.
void debugLine(const std::string& line);

// Asks the browser to open an address in a new tab, with no way back to this page from there
// (whether it did, the page cannot tell: a blocked pop-up and an opened tab look the same).
void openInNewTab(const std::string& url);
// The page's own address (without the part after "#"); "" when the browser gives none that fits.
std::string ownAddress();
// The system's share sheet where the browser has one (true: offered), else false; `url` goes with
// the text unless it is empty.
bool shareSheet(const std::string& subject, const std::string& text, const std::string& url);
// Copies text to the clipboard; `done` learns later whether it worked.
void copyToClipboard(const std::string& text, std::function<void(bool)> done);

}  // namespace engine::web
