#pragma once
// The game's two faces (DejaVu Sans and DejaVu Sans Bold, which cover Cyrillic and accented
// Latin), opened at the pixel sizes text is drawn at.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class FontLibrary {
public:
    // Looks for the faces in fontDir first (a port can ship them with the game), then in the
    // system's DejaVu folder.
    explicit FontLibrary(std::string fontDir);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool ok() const { return !regular_.empty() && !bold_.empty(); }
    const std::string& error() const { return error_; }

    enum class Align { Left, Center, Right };
    // White text (colour it with the texture's colour mod): lines split at "\n" and wrapped
    // at wrapWidth pixels (0: no wrapping), aligned inside the widest line. With outline > 0
    // the picture is the outline stroke alone, outline pixels wider on every side.
    // nullptr for empty text or on failure. The caller frees the surface.
    SDL_Surface* render(const std::string& text, bool bold, int pixelSize, int outline, int wrapWidth, Align align);
    // The size in pixels of the text's widest line and of all its lines (split at "\n", not
    // wrapped) at pixelSize, remembered for the next asks. False when the face cannot be opened.
    bool measure(const std::string& text, bool bold, int pixelSize, int* width, int* height);
    // The width in pixels of the text's widest word (split at spaces and "\n"), remembered as
    // measure() is. False when the face cannot be opened.
    bool measureWidestWord(const std::string& text, bool bold, int pixelSize, int* width);

private:
    TTF_Font* font(bool bold, int pixelSize, int outline);

    std::string regular_, bold_;  // the font files' bytes
    std::string error_;
    using Key = std::tuple<bool, int, int>;
    std::map<Key, TTF_Font*> fonts_;
    std::list<Key> recent_;  // most recent first, for closing faces not used for a while
    bool ttfStarted_ = false;
    std::unordered_map<std::string, std::pair<int, int>> measured_;
};

}  // namespace engine
