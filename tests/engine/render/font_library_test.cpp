// Text pictures: an outline breaks its lines where the fill does, so the two stay together.
#include "engine/render/font_library.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/runtime.h"

namespace {

using engine::FontLibrary;

TEST(FontLibrary, OutlineWrapsWhereTheFillDoes) {
    FontLibrary fonts(engine::defaultAssetDir() + "/fonts");
    ASSERT_TRUE(fonts.ok()) << fonts.error();
    const int px = 25, outline = 2;
    for (const std::string text : {"Not enough", "Мало монет", "Pas assez", "Austausch"}) {
        SCOPED_TRACE(text);
        SDL_Surface* oneLine = fonts.render(text, true, px, 0, 0, FontLibrary::Align::Center);
        ASSERT_NE(oneLine, nullptr);
        // A box exactly as wide as the text: the fill keeps one line, and so must the outline.
        SDL_Surface* fill = fonts.render(text, true, px, 0, oneLine->w, FontLibrary::Align::Center);
        SDL_Surface* line = fonts.render(text, true, px, outline, oneLine->w, FontLibrary::Align::Center);
        ASSERT_NE(fill, nullptr);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(fill->h, oneLine->h);
        EXPECT_LE(line->h, fill->h + 2 * outline + 1);
        SDL_FreeSurface(oneLine);
        SDL_FreeSurface(fill);
        SDL_FreeSurface(line);
    }
}

}  // namespace
