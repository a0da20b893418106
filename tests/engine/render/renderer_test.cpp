// The renderer: camera, draw order, transforms, colours, text, overlays and the picture hash,
// checked on screenshots from the software renderer (no window needed).
#include "engine/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/image.h"
#include "engine/core/label.h"
#include "engine/core/particles.h"
#include "engine/render/particle_simulator.h"
#include "engine/runtime/runtime.h"

namespace fs = std::filesystem;
using namespace engine;

namespace {

struct Rgb {
    int r, g, b;
};

// A PNG read back as 32-bit pixels.
class Picture {
public:
    explicit Picture(const std::string& path) {
        SDL_Surface* raw = IMG_Load(path.c_str());
        if (raw) {
            s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Picture() {
        if (s_) SDL_FreeSurface(s_);
    }
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    Rgb at(int x, int y) const {
        Uint32 p = static_cast<Uint32*>(s_->pixels)[y * (s_->pitch / 4) + x];
        return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
    }
    Rgb at(Vec2 p) const { return at(int(p.x), int(p.y)); }
    // Pixels in the rectangle brighter than `level` on every channel.
    int brightIn(int x0, int y0, int x1, int y1, int level = 160) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w(), x1); ++x) {
                Rgb c = at(x, y);
                if (c.r > level && c.g > level && c.b > level) ++n;
            }
        return n;
    }

private:
    SDL_Surface* s_ = nullptr;
};

bool nearWithin(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
bool near(Rgb a, Rgb b) { return nearWithin(a, b, 6); }

std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::temp_directory_path() / ("qv_render_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(dir_ / "images" / "test");
        solid("red", "#ff0000");
        solid("green", "#00ff00");
        solid("blue", "#0000ff");
        solid("white", "#ffffff");
        // Left half red, right half blue: shows mirroring.
        svg("halves", R"(<rect x="0" y="0" width="50" height="100" fill="#ff0000"/>)"
                      R"(<rect x="50" y="0" width="50" height="100" fill="#0000ff"/>)");
        renderer_ = std::make_unique<Renderer>(dir_.string());
        renderer_->setBackgroundColor({0, 0, 0, 1});
        renderer_->setLetterboxColor({1, 1, 1, 1});
        // The board's parent in the game: canvas units to world units.
        canvas_ = engine_.createObject("canvas");
        canvas_->setLocalScale({0.01f, 0.01f, 1});
    }
    void TearDown() override {
        renderer_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void solid(const std::string& name, const std::string& colour) {
        svg(name, "<rect x=\"0\" y=\"0\" width=\"100\" height=\"100\" fill=\"" + colour + "\"/>");
    }
    void svg(const std::string& name, const std::string& body) {
        std::ofstream(dir_ / "images" / "test" / (name + ".svg"))
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)" << body
            << "</svg>\n";
    }
    // An image of `sprite` under the canvas at canvas position (x, y).
    Image* image(const std::string& sprite, float x, float y, float size = 100, Object* parent = nullptr) {
        Object* o = engine_.createObject(sprite, parent ? parent : canvas_);
        o->setLocalPosition({x, y, 0});
        Image* im = o->add<Image>();
        im->sprite = "test/" + sprite;
        im->size = {size, size};
        return im;
    }
    Label* label(const std::string& text, float x, float y) {
        Object* o = engine_.createObject("label", canvas_);
        o->setLocalPosition({x, y, 0});
        Label* lb = o->add<Label>();
        lb->text = text;
        lb->fontSize = 40;
        lb->size = {600, 100};
        return lb;
    }
    std::unique_ptr<Picture> shot(int pw = 720, int ph = 1280) {
        std::string path = (dir_ / ("shot" + std::to_string(shots_++) + ".png")).string();
        std::string error;
        EXPECT_TRUE(renderer_->screenshot(engine_, path, pw, ph, &error)) << error;
        auto p = std::make_unique<Picture>(path);
        EXPECT_TRUE(p->ok());
        return p;
    }
    // The pixel under canvas point (x, y) of a 720 x 1280 picture.
    static Vec2 px(float x, float y) { return Renderer::worldToScreen({x * 0.01f, y * 0.01f}, 720, 1280); }

    fs::path dir_;
    Engine engine_;
    std::unique_ptr<Renderer> renderer_;
    Object* canvas_ = nullptr;
    int shots_ = 0;
};

// ---- camera ----

TEST(RendererCamera, FitsTheReferenceAreaAndLetterboxes) {
    struct Case {
        int pw, ph;
        float ppu;
        SDL_FRect viewport;
    } cases[] = {
        {720, 1280, 100, {0, 0, 720, 1280}},
        {450, 800, 62.5f, {0, 0, 450, 800}},
        {1440, 1280, 100, {360, 0, 720, 1280}},  // wide: bars left and right
        {720, 2000, 100, {0, 360, 720, 1280}},   // tall: bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph));
        EXPECT_FLOAT_EQ(Renderer::pixelsPerWorldUnit(c.pw, c.ph), c.ppu);
        SDL_FRect vp = Renderer::viewport(c.pw, c.ph);
        EXPECT_FLOAT_EQ(vp.x, c.viewport.x);
        EXPECT_FLOAT_EQ(vp.y, c.viewport.y);
        EXPECT_FLOAT_EQ(vp.w, c.viewport.w);
        EXPECT_FLOAT_EQ(vp.h, c.viewport.h);
        // The corners of the world's view are the corners of the 9:16 area.
        Vec2 tl = Renderer::worldToScreen({-3.6f, 6.4f}, c.pw, c.ph);
        Vec2 br = Renderer::worldToScreen({3.6f, -6.4f}, c.pw, c.ph);
        EXPECT_NEAR(tl.x, vp.x, 1e-3);
        EXPECT_NEAR(tl.y, vp.y, 1e-3);
        EXPECT_NEAR(br.x, vp.x + vp.w, 1e-3);
        EXPECT_NEAR(br.y, vp.y + vp.h, 1e-3);
        for (Vec2 w : {Vec2{0, 0}, Vec2{-3.6f, -6.4f}, Vec2{1.25f, -2.5f}, Vec2{5, 9}}) {
            Vec2 back = Renderer::screenToWorld(Renderer::worldToScreen(w, c.pw, c.ph), c.pw, c.ph);
            EXPECT_NEAR(back.x, w.x, 1e-4);
            EXPECT_NEAR(back.y, w.y, 1e-4);
        }
    }
}

// The safe area of a window (a phone's notch and home bar): the 9:16 area is the largest inside it,
// as near the window's middle as it allows; other window sizes keep the whole window.
TEST(RendererCamera, TheAreaKeepsClearOfTheSafeAreaInsets) {
    struct Case {
        Renderer::SafeInsets insets;
        SDL_FRect viewport;
    } cases[] = {
        {{720, 1480, 0, 60, 0, 40}, {0, 100, 720, 1280}},    // room enough: still in the middle
        {{720, 1480, 0, 150, 0, 40}, {0, 150, 720, 1280}},   // a tall notch: moved down under it
        {{720, 1280, 0, 128, 0, 0}, {36, 128, 648, 1152}},  // no room: smaller, under the notch
        {{1280, 720, 90, 0, 90, 30}, {445.9375f, 0, 388.125f, 690}},  // sideways, a home bar below
    };
    for (const Case& c : cases) {
        const int pw = c.insets.windowW, ph = c.insets.windowH;
        SCOPED_TRACE(std::to_string(pw) + "x" + std::to_string(ph) + " top " + std::to_string(c.insets.top));
        Renderer::setSafeInsets(c.insets);
        const SDL_FRect vp = Renderer::viewport(pw, ph);
        EXPECT_FLOAT_EQ(vp.x, c.viewport.x);
        EXPECT_FLOAT_EQ(vp.y, c.viewport.y);
        EXPECT_FLOAT_EQ(vp.w, c.viewport.w);
        EXPECT_FLOAT_EQ(vp.h, c.viewport.h);
        const Vec2 tl = Renderer::worldToScreen({-3.6f, 6.4f}, pw, ph);
        EXPECT_NEAR(tl.x, vp.x, 1e-3);
        EXPECT_NEAR(tl.y, vp.y, 1e-3);
        const Vec2 back = Renderer::screenToWorld(Renderer::worldToScreen({1.5f, -2}, pw, ph), pw, ph);
        EXPECT_NEAR(back.x, 1.5f, 1e-4);
        EXPECT_NEAR(back.y, -2, 1e-4);
        // Another size of window is not the one the insets are for.
        EXPECT_FLOAT_EQ(Renderer::viewport(pw + 2, ph).y, (float(ph) - Renderer::viewport(pw + 2, ph).h) * 0.5f);
    }
    Renderer::setSafeInsets({});
}

// ---- pictures ----

TEST_F(RendererTest, ScreenshotHasTheSizeAskedAndTheImageWhereItIs) {
    image("red", 0, 0);
    image("blue", 200, 300, 50);
    label("Score", 0, -400);
    auto p = shot(720, 1280);
    ASSERT_EQ(p->w(), 720);
    ASSERT_EQ(p->h(), 1280);
    EXPECT_PRED2(near, p->at(360, 640), kRed);
    EXPECT_PRED2(near, p->at(px(200, 300)), kBlue);
    // 100 canvas units are 100 pixels at the reference size: the edges of the red square.
    EXPECT_PRED2(near, p->at(px(-45, 45)), kRed);
    EXPECT_PRED2(near, p->at(px(-56, 0)), (Rgb{0, 0, 0}));
    EXPECT_PRED2(near, p->at(px(0, -56)), (Rgb{0, 0, 0}));
    EXPECT_GT(p->brightIn(0, 1040 - 40, 720, 1040 + 40), 100);  // the label's letters
}

TEST_F(RendererTest, LetterboxBarsOutsideTheNineBySixteenArea) {
    image("red", 0, 0, 1000);  // larger than the whole view: clipped at its edges
    auto wide = shot(1440, 1280);
    EXPECT_PRED2(near, wide->at(720, 640), kRed);
    EXPECT_PRED2(near, wide->at(300, 640), (Rgb{255, 255, 255}));
    EXPECT_PRED2(near, wide->at(1140, 640), (Rgb{255, 255, 255}));
    auto tall = shot(720, 2000);
    EXPECT_PRED2(near, tall->at(360, 1000), kRed);
    EXPECT_PRED2(near, tall->at(360, 300), (Rgb{255, 255, 255}));
    EXPECT_PRED2(near, tall->at(360, 1700), (Rgb{255, 255, 255}));
}

// A backdrop (Image::cover) in a window of another shape: around the 9:16 area it shows what its
// drawing has beyond its frame (no letterbox), while the area shows exactly the picture a 9:16
// window shows, its pictures and texts cut at its edges, at the same place for presses.
TEST_F(RendererTest, ABackdropReachesTheWindowsEdgesAndTheAreaKeepsItsPicture) {
    // 72 x 128 like the screen; red and blue inside its frame, green beyond it.
    std::ofstream(dir_ / "images" / "test" / "backdrop.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="72" height="128" viewBox="0 0 72 128">)"
        << R"(<rect x="-1000" y="-1000" width="2072" height="2128" fill="#00ff00"/>)"
        << R"(<rect x="0" y="0" width="36" height="128" fill="#ff0000"/><rect x="36" y="0" width="36" height="128" fill="#0000ff"/>)"
        << R"(<circle cx="36" cy="40" r="13.3" fill="#ffffff" fill-opacity="0.6"/></svg>)";
    Image* back = image("backdrop", 0, 0);
    back->sprite = "test/backdrop";
    back->size = {720, 1280};
    back->cover = true;
    image("white", 350, 200, 100);  // over the area's right edge
    label("WWWWWWWWWWWWWWWWWW", 0, -300)->fontSize = 70;  // wider than the area
    struct Case {
        int pw, ph;          // the window
        int ax, ay, aw, ah;  // its 9:16 area
        int mx, my;          // a point beside the area
    } cases[] = {
        {960, 1280, 120, 0, 720, 1280, 40, 640},   // wide: the drawing goes on left and right
        {720, 1480, 0, 100, 720, 1280, 360, 30},   // tall: above and below
        {1200, 1600, 150, 0, 900, 1600, 1160, 20},  // larger and wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph));
        auto area = shot(c.aw, c.ah);
        auto whole = shot(c.pw, c.ph);
        // Pixel for pixel, but for a level at a few edges of shapes: the rasteriser rounds the
        // drawing moved by the margins a little differently.
        int off = 0, far = 0;
        for (int y = 0; y < c.ah; ++y)
            for (int x = 0; x < c.aw; ++x) {
                const Rgb a = area->at(x, y), b = whole->at(c.ax + x, c.ay + y);
                off += a.r != b.r || a.g != b.g || a.b != b.b;
                far += !nearWithin(a, b, 1);
            }
        EXPECT_EQ(far, 0) << "pixels of the 9:16 area that differ from a 9:16 window's by more than a level";
        EXPECT_LE(off, c.aw * c.ah / 10000);
        EXPECT_PRED2(near, whole->at(c.mx, c.my), kGreen);
        // Nothing but the backdrop beyond the area: the white picture and the text are cut at its edges.
        int strays = 0;
        for (int y = 0; y < c.ph; ++y)
            for (int x = 0; x < c.pw; ++x)
                if ((x < c.ax || x >= c.ax + c.aw || y < c.ay || y >= c.ay + c.ah) && !near(whole->at(x, y), kGreen)) ++strays;
        EXPECT_EQ(strays, 0);
        // Presses: a world point is at the same place in the area.
        for (Vec2 w : {Vec2{0, 0}, Vec2{-3.6f, 6.4f}, Vec2{2.25f, -4.5f}}) {
            const Vec2 in = Renderer::worldToScreen(w, c.aw, c.ah), out = Renderer::worldToScreen(w, c.pw, c.ph);
            EXPECT_NEAR(out.x - float(c.ax), in.x, 1e-3);
            EXPECT_NEAR(out.y - float(c.ay), in.y, 1e-3);
        }
    }
    // In a 9:16 window a backdrop is an ordinary picture.
    EXPECT_EQ(renderer_->pictureHash(engine_, 720, 1280), [&] {
        back->cover = false;
        return renderer_->pictureHash(engine_, 720, 1280);
    }());
}

TEST_F(RendererTest, ImageColourTintsAndFullyTransparentImagesAreNotDrawn) {
    image("white", -200, 0)->color = {0, 0, 1, 1};
    image("white", 200, 0)->color = {1, 1, 1, 0.5f};
    image("red", 0, 300);
    image("white", 0, 300)->color = {1, 1, 1, 0};
    auto p = shot();
    EXPECT_PRED2(near, p->at(px(-200, 0)), kBlue);
    EXPECT_PRED2(near, p->at(px(200, 0)), (Rgb{128, 128, 128}));  // half over black
    EXPECT_PRED2(near, p->at(px(0, 300)), kRed);
}

TEST_F(RendererTest, DrawOrderIsSortingOrderThenHierarchy) {
    struct Case {
        const char* name;
        int firstOrder, secondOrder;
        bool secondIsChildOfFirst;
        Rgb expected;
    } cases[] = {
        {"later sibling on top", 0, 0, false, kGreen},
        {"higher sorting order wins", 5, 0, false, kRed},
        {"lower sorting order loses even when later", 0, -1, false, kRed},
        {"child drawn after its parent", 0, 0, true, kGreen},
        {"sorting order beats hierarchy", 1, 0, true, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* root = engine_.createObject("case", canvas_);
        Image* a = image("red", 0, 0, 100, root);
        Image* b = image("green", 0, 0, 100, c.secondIsChildOfFirst ? a->object() : root);
        a->sortingOrder = c.firstOrder;
        b->sortingOrder = c.secondOrder;
        auto p = shot();
        EXPECT_PRED2(near, p->at(360, 640), c.expected);
        engine_.destroy(root);
        engine_.frame(0);
    }
}

TEST_F(RendererTest, DepthFirstHierarchyOrder) {
    // root1 { red { blue } }, root2 { green }: blue (deep in the first tree) is under green,
    // but above red.
    Object* r1 = engine_.createObject("r1", canvas_);
    Object* r2 = engine_.createObject("r2", canvas_);
    Image* red = image("red", 0, 0, 200, r1);
    image("blue", 0, 0, 120, red->object());
    image("green", 0, 0, 60, r2);
    auto p = shot();
    EXPECT_PRED2(near, p->at(px(0, 0)), kGreen);
    EXPECT_PRED2(near, p->at(px(45, 0)), kBlue);
    EXPECT_PRED2(near, p->at(px(80, 0)), kRed);
}

TEST_F(RendererTest, ChildWorldTransformsAreFollowed) {
    struct Case {
        const char* name;
        Vec3 parentPos;
        float parentDegrees;
        Vec3 parentScale;
        Vec3 childPos;
        Vec2 expectWorld;
        float halfPixels;  // half the drawn size
    } cases[] = {
        {"offset", {1, 2, 0}, 0, {0.01f, 0.01f, 1}, {100, -50, 0}, {2, 1.5f}, 25},
        {"rotated a quarter turn", {0, 0, 0}, 90, {0.01f, 0.01f, 1}, {150, 0, 0}, {0, 1.5f}, 25},
        {"scaled twice", {-1, -2, 0}, 0, {0.02f, 0.02f, 1}, {50, 50, 0}, {0, -1}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* parent = engine_.createObject("parent");
        parent->setLocalPosition(c.parentPos);
        parent->setLocalRotation(Quat::fromZDegrees(c.parentDegrees));
        parent->setLocalScale(c.parentScale);
        Image* im = image("blue", c.childPos.x, c.childPos.y, 50, parent);
        EXPECT_NEAR(im->object()->position().x, c.expectWorld.x, 1e-4);
        auto p = shot();
        Vec2 at = Renderer::worldToScreen(c.expectWorld, 720, 1280);
        EXPECT_PRED2(near, p->at(at), kBlue);
        EXPECT_PRED2(near, p->at(int(at.x + c.halfPixels - 3), int(at.y)), kBlue);
        EXPECT_PRED2(near, p->at(int(at.x + c.halfPixels + 4), int(at.y)), (Rgb{0, 0, 0}));
        EXPECT_PRED2(near, p->at(int(at.x), int(at.y - c.halfPixels - 4)), (Rgb{0, 0, 0}));
        engine_.destroy(parent);
        engine_.frame(0);
    }
}

TEST_F(RendererTest, PivotAndNegativeScaleMirror) {
    Image* im = image("halves", 0, 0, 200);
    im->pivot = {0, 0};  // the bottom-left corner sits on the object
    auto p = shot();
    EXPECT_PRED2(near, p->at(px(50, 100)), kRed);
    EXPECT_PRED2(near, p->at(px(150, 100)), kBlue);
    EXPECT_PRED2(near, p->at(px(-50, -50)), (Rgb{0, 0, 0}));
    im->object()->setLocalScale({-1, 1, 1});  // mirrored about the pivot: now left of it
    auto m = shot();
    EXPECT_PRED2(near, m->at(px(-50, 100)), kRed);
    EXPECT_PRED2(near, m->at(px(-150, 100)), kBlue);
    EXPECT_PRED2(near, m->at(px(50, 100)), (Rgb{0, 0, 0}));
}

TEST_F(RendererTest, ImagesRotateAboutTheirPivot) {
    Image* im = image("red", 0, 0, 200);
    im->size = {200, 40};
    im->object()->setLocalRotation(Quat::fromZDegrees(90));  // the bar now stands upright
    auto p = shot();
    EXPECT_PRED2(near, p->at(px(0, 80)), kRed);
    EXPECT_PRED2(near, p->at(px(80, 0)), (Rgb{0, 0, 0}));
}

// ---- text ----

TEST_F(RendererTest, LabelsInEveryLanguageRender) {
    for (const char* text : {"Уровень", "Échangez", "Münzen", "Level 12"}) {
        SCOPED_TRACE(text);
        Label* lb = label(text, 0, 0);
        auto p = shot();
        EXPECT_GT(p->brightIn(0, 600, 720, 680), 300);
        engine_.destroy(lb->object());
        engine_.frame(0);
    }
    auto empty = shot();
    EXPECT_EQ(empty->brightIn(0, 600, 720, 680), 0);
}

TEST_F(RendererTest, LabelAlignmentAndLinesInsideTheBox) {
    struct Case {
        Label::Align align;
        int minX, maxX;  // where the letters may be (box spans 60..660)
    } cases[] = {
        {Label::Align::Left, 60, 360},
        {Label::Align::Center, 210, 510},
        {Label::Align::Right, 360, 660},
    };
    for (const Case& c : cases) {
        Label* lb = label("Mix", 0, 0);
        lb->align = c.align;
        auto p = shot();
        int lo = 720, hi = -1;
        for (int y = 600; y < 680; ++y)
            for (int x = 0; x < 720; ++x) {
                Rgb v = p->at(x, y);
                if (v.r > 128) lo = std::min(lo, x), hi = std::max(hi, x);
            }
        EXPECT_GE(lo, c.minX) << int(c.align);
        EXPECT_LE(hi, c.maxX) << int(c.align);
        EXPECT_GT(hi - lo, 40) << int(c.align);
        engine_.destroy(lb->object());
        engine_.frame(0);
    }
    // Two lines: letters above and below the box's centre line.
    label("Top\nBottom", 0, 0)->size = {600, 200};
    auto two = shot();
    EXPECT_GT(two->brightIn(0, 595, 720, 638), 100);
    EXPECT_GT(two->brightIn(0, 642, 720, 690), 100);
}

// A fitted label too long for its box is drawn smaller, on its one line and inside the box; a
// short one keeps its size. The label's own font size does not change.
TEST_F(RendererTest, ALabelTooNarrowForItsTextShrinksRatherThanSplitAWord) {
    struct Extent {
        int lo = 720, hi = -1, top = 1280, bottom = -1;
    };
    auto extent = [](const Picture& p) {
        Extent e;
        for (int y = 500; y < 780; ++y)
            for (int x = 0; x < 720; ++x)
                if (p.at(x, y).r > 128) e.lo = std::min(e.lo, x), e.hi = std::max(e.hi, x), e.top = std::min(e.top, y),
                                        e.bottom = std::max(e.bottom, y);
        return e;
    };
    // The box is 300 x 120 canvas units (210..510 across), far too narrow for the long word at 40.
    const struct {
        const char* text;
        bool fit;
        bool oneLine;
    } cases[] = {
        {"Datenschutz-Bestimmungen", true, true},    // fitted: one line, smaller
        {"Datenschutzbestimmungen", false, true},    // wrapped: one word is never split, it shrinks
        {"Bitte lesen Sie", false, false},           // wrapped between words, at its own size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Label* lb = label(c.text, 0, 0);
        lb->size = {300, 120};
        lb->outline = true;
        lb->fit = c.fit;
        Extent e = extent(*shot());
        EXPECT_GE(e.lo, 210) << "the text must stay inside its box";
        EXPECT_LE(e.hi, 510);
        if (c.oneLine) {
            EXPECT_GT(e.hi - e.lo, 240) << "and fill most of its width";
            EXPECT_LT(e.bottom - e.top, 40) << "on one line";
        } else {
            EXPECT_GT(e.bottom - e.top, 60) << "on two lines";
        }
        EXPECT_EQ(lb->fontSize, 40) << "the label's own size is kept";
        engine_.destroy(lb->object());
        engine_.frame(0);
    }
    Label* shortOne = label("OK", 0, 0);
    shortOne->fit = true;
    Extent fitted = extent(*shot());
    shortOne->fit = false;
    Extent plain = extent(*shot());
    EXPECT_EQ(fitted.hi - fitted.lo, plain.hi - plain.lo);
}

// ---- the picture hash ----

TEST_F(RendererTest, PictureHashFollowsWhatIsShown) {
    Image* im = image("red", 0, 0);
    Label* lb = label("Score 10", 0, -300);
    const auto base = renderer_->pictureHash(engine_, 720, 1280);
    EXPECT_EQ(renderer_->pictureHash(engine_, 720, 1280), base);
    engine_.frame(1.0f / 60);
    renderer_->advance(engine_, 1.0f / 60);
    EXPECT_EQ(renderer_->pictureHash(engine_, 720, 1280), base) << "nothing changed";

    struct Change {
        const char* name;
        std::function<void()> apply, undo;
    } changes[] = {
        {"label text", [&] { lb->text = "Score 11"; }, [&] { lb->text = "Score 10"; }},
        {"label colour", [&] { lb->color = {1, 0, 0, 1}; }, [&] { lb->color = {}; }},
        {"image colour", [&] { im->color = {0.5f, 1, 1, 1}; }, [&] { im->color = {}; }},
        {"image sprite", [&] { im->sprite = "test/blue"; }, [&] { im->sprite = "test/red"; }},
        {"position", [&] { im->object()->setLocalPosition({0.5f, 0, 0}); }, [&] { im->object()->setLocalPosition({}); }},
        {"rotation", [&] { im->object()->setLocalRotation(Quat::fromZDegrees(3)); }, [&] { im->object()->setLocalRotation({}); }},
        {"inactive", [&] { im->object()->setActive(false); }, [&] { im->object()->setActive(true); }},
        {"sorting order", [&] { im->sortingOrder = 3; }, [&] { im->sortingOrder = 0; }},
    };
    for (auto& c : changes) {
        c.apply();
        EXPECT_NE(renderer_->pictureHash(engine_, 720, 1280), base) << c.name;
        c.undo();
        EXPECT_EQ(renderer_->pictureHash(engine_, 720, 1280), base) << c.name << " undone";
    }
    EXPECT_NE(renderer_->pictureHash(engine_, 721, 1280), base) << "window size";
    // Float noise far below a pixel (a resting body) is not a change.
    im->object()->setLocalPosition({1e-5f, 0, 0});
    EXPECT_EQ(renderer_->pictureHash(engine_, 720, 1280), base);
    // Something far outside the view is not part of the picture.
    image("blue", 0, -2000);
    EXPECT_EQ(renderer_->pictureHash(engine_, 720, 1280), base);
}

TEST_F(RendererTest, SpritesAreRasterisedOncePerSizeAndAgainAfterAResize) {
    for (int i = 0; i < 30; ++i) image("red", float(i % 6) * 100 - 250, float(i / 6) * 100 - 200, 80);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    renderer_->draw(engine_, r, 720, 1280);
    EXPECT_EQ(renderer_->stats().rasterised, 1);
    EXPECT_EQ(renderer_->stats().commands, 30);
    renderer_->draw(engine_, r, 720, 1280);
    EXPECT_EQ(renderer_->stats().rasterised, 0);
    renderer_->draw(engine_, r, 360, 640);
    EXPECT_EQ(renderer_->stats().rasterised, 1);
    EXPECT_EQ(renderer_->stats().textures, 1u) << "the old size was dropped";
    renderer_->releaseTextures(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

TEST_F(RendererTest, RasterBudgetDrawsStandInsUntilEverySpriteIsSharp) {
    image("red", -200, 0);
    image("green", 0, 0);
    image("blue", 200, 0);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    renderer_->draw(engine_, r, 720, 1280);
    EXPECT_EQ(renderer_->stats().rasterised, 3);
    renderer_->setRasterBudget(1e-9);  // every sprite past the first goes over it
    renderer_->draw(engine_, r, 360, 640);
    EXPECT_EQ(renderer_->stats().rasterised, 1);
    int draws = 1, made = 1;
    std::uint64_t previous = renderer_->pictureHash(engine_, 360, 640);
    while (made < 3 && draws < 10) {
        renderer_->draw(engine_, r, 360, 640);
        made += renderer_->stats().rasterised;
        ++draws;
        std::uint64_t h = renderer_->pictureHash(engine_, 360, 640);
        if (made < 3) {
            EXPECT_NE(h, previous) << "a picture with stand-ins asks to be drawn again";
        }
        previous = h;
    }
    EXPECT_EQ(made, 3);
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(renderer_->stats().textures, 3u) << "stand-ins dropped once all are sharp";
    renderer_->releaseTextures(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

TEST_F(RendererTest, SpriteNamesStayInsideTheImageFolder) {
    EXPECT_TRUE(renderer_->spriteExists("test/red"));
    EXPECT_FALSE(renderer_->spriteExists("test/none"));
    EXPECT_FALSE(renderer_->spriteExists("../images/test/red"));
    EXPECT_FALSE(renderer_->spriteExists("test/../test/red"));
    EXPECT_FALSE(renderer_->spriteExists((dir_ / "images/test/red").string()));
    EXPECT_FALSE(renderer_->spriteExists(""));
}

// ---- particles ----

TEST_F(RendererTest, ParticlesBurstWithTheirOwnRandomNumbersAndFadeAway) {
    image("red", 0, 0, 20);
    const auto before = renderer_->pictureHash(engine_, 720, 1280);
    const std::uint32_t gameNext = Random(7).next();
    engine_.random().setSeed(7);

    Object* o = engine_.createObject("burst", canvas_);
    Particles* pa = o->add<Particles>();
    pa->sprite = "test/white";
    pa->count = 12;
    pa->lifetime = 0.5f;
    renderer_->advance(engine_, 1.0f / 60);
    ASSERT_TRUE(pa->emitted);
    EXPECT_EQ(pa->live.size(), 12u);
    EXPECT_EQ(engine_.random().next(), gameNext) << "the game's random numbers were not touched";

    std::uint64_t last = renderer_->pictureHash(engine_, 720, 1280);
    EXPECT_NE(last, before);
    for (int i = 0; i < 10; ++i) {
        renderer_->advance(engine_, 1.0f / 60);
        std::uint64_t h = renderer_->pictureHash(engine_, 720, 1280);
        EXPECT_NE(h, last) << "particles move every frame";
        last = h;
    }
    // The same burst on the same object id moves the same way.
    Particles copy = *pa;
    copy.emitted = false;
    copy.live.clear();
    ParticleSimulator::emit(copy, o->id());
    Particles again = *pa;
    again.emitted = false;
    again.live.clear();
    ParticleSimulator::emit(again, o->id());
    ASSERT_EQ(copy.live.size(), again.live.size());
    for (std::size_t i = 0; i < copy.live.size(); ++i) EXPECT_EQ(copy.live[i].vel, again.live[i].vel);
    // A different seed differs.
    Particles other = copy;
    other.seed = 2;
    other.emitted = false;
    ParticleSimulator::emit(other, o->id());
    EXPECT_NE(other.live[0].vel, copy.live[0].vel);

    for (int i = 0; i < 30; ++i) renderer_->advance(engine_, 1.0f / 60);
    EXPECT_TRUE(pa->live.empty());
    EXPECT_EQ(renderer_->pictureHash(engine_, 720, 1280), before) << "a finished burst leaves nothing";
}

// ---- overlays ----

TEST_F(RendererTest, NoticeShowsForItsTimeThenGoes) {
    const auto before = renderer_->pictureHash(engine_, 720, 1280);
    renderer_->setNotice("Copied to clipboard: Уровень 5", 2.5);
    EXPECT_NE(renderer_->pictureHash(engine_, 720, 1280), before);
    auto p = shot();
    Vec2 at = Renderer::worldToScreen({0, -5.3f}, 720, 1280);
    EXPECT_GT(p->brightIn(0, int(at.y) - 30, 720, int(at.y) + 30), 200);
    for (int i = 0; i < 140; ++i) renderer_->advance(engine_, 1.0f / 60);
    EXPECT_TRUE(renderer_->noticeShowing());
    for (int i = 0; i < 20; ++i) renderer_->advance(engine_, 1.0f / 60);
    EXPECT_FALSE(renderer_->noticeShowing());
    EXPECT_EQ(renderer_->pictureHash(engine_, 720, 1280), before);
}

TEST_F(RendererTest, ShippedArtDrawsInItsOwnColours) {
    std::string assets = engine::defaultAssetDir();
    if (!fs::exists(fs::path(assets) / "images/ui/dim.svg")) GTEST_SKIP() << "no shipped art yet";
    Renderer shipped(assets);
    Image* dim = image("red", 0, 0);
    dim->sprite = "ui/dim";
    dim->size = {720, 1280};
    std::string path = (dir_ / "dim.png").string();
    ASSERT_TRUE(shipped.screenshot(engine_, path, 450, 800));
    Picture p(path);
    ASSERT_TRUE(p.ok());
    EXPECT_PRED3(nearWithin, p.at(225, 400), (Rgb{0x0b, 0x14, 0x30}), 3);
    EXPECT_PRED3(nearWithin, p.at(2, 2), (Rgb{0x0b, 0x14, 0x30}), 3);
}

}  // namespace

// A picture that masks: what lies below it shows only inside its rectangle, labels included, while
// the mask picture itself and everything beside it draw as usual.
TEST_F(RendererTest, AMaskClipsWhatLiesBelowItToItsRectangle) {
    Image* window = image("green", 0, 0, 200);
    window->clipChildren = true;
    Image* red = image("red", 0, 150, 400, window->object());  // reaches 350 up, 50 down
    Object* deeper = engine_.createObject("deeper", red->object());
    deeper->setLocalPosition({0, -150, 0});
    deeper->add<Label>()->text = "WWWWWWWW";
    deeper->get<Label>()->fontSize = 60;
    deeper->get<Label>()->size = {700, 100};
    image("blue", 250, 0, 100);  // beside the mask, not under it
    auto p = shot();
    EXPECT_PRED2(near, p->at(px(0, 60)), kRed);            // inside the window
    EXPECT_PRED2(near, p->at(px(0, -80)), kGreen);         // the window's own picture where red is not
    EXPECT_PRED2(near, p->at(px(0, 150)), (Rgb{0, 0, 0}));  // red beyond the window is cut
    EXPECT_PRED2(near, p->at(px(250, 0)), kBlue);
    // The label's white letters stay inside the window's 200 x 200.
    EXPECT_GT(p->brightIn(int(px(-100, 0).x), int(px(0, 0).y) - 40, int(px(100, 0).x), int(px(0, 0).y) + 40), 0);
    Vec2 left = px(-100, 0);
    EXPECT_EQ(p->brightIn(0, int(left.y) - 40, int(left.x) - 1, int(left.y) + 40), 0);
    // Moving the window moves the cut.
    window->object()->setLocalPosition({0, 120, 0});
    auto q = shot();
    EXPECT_PRED2(near, q->at(px(0, 150)), kRed);
    EXPECT_NE(renderer_->pictureHash(engine_, 720, 1280), 0u);
}

// ---- drawing only what changed, into a target that keeps its pixels ----

// A 360 x 640 software target that keeps what was drawn into it, like a window's surface.
struct KeptTarget {
    explicit KeptTarget(Uint32 format = SDL_PIXELFORMAT_ARGB8888)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, 360, 640, 32, format)), renderer(SDL_CreateSoftwareRenderer(surface)) {}
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    ~KeptTarget() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    // Pixels that differ from another target's.
    int differences(const KeptTarget& o) const {
        int n = 0;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) {
                Uint32 a = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
                Uint32 b = static_cast<Uint32*>(o.surface->pixels)[y * o.surface->pitch / 4 + x];
                if (a != b) ++n;
            }
        return n;
    }
};

// The scene drawn whole into `into` by a renderer of its own (nothing kept from earlier draws), in
// the fixture's colours.
void drawWhole(const fs::path& assets, Engine& e, KeptTarget& into, Renderer::Stats* stats = nullptr) {
    Renderer fresh(assets.string());
    fresh.setBackgroundColor({0, 0, 0, 1});
    fresh.setLetterboxColor({1, 1, 1, 1});
    fresh.drawFrame(e, into.renderer, into.surface->w, into.surface->h, nullptr);
    SDL_RenderFlush(into.renderer);
    if (stats) *stats = fresh.stats();
    fresh.releaseTextures(into.renderer);
}

// A picture drawn in part over the last one into `kept` is the picture drawn whole, by a renderer of
// its own, into another target: the two do not differ by a pixel.
static void expectSameAsAWholeDrawing(Engine& engine, const fs::path& dir, KeptTarget& kept) {
    KeptTarget whole;
    SDL_RenderFlush(kept.renderer);
    drawWhole(dir, engine, whole);
    EXPECT_EQ(kept.differences(whole), 0);
}

TEST_F(RendererTest, OnlyTheRegionsThatChangedAreDrawnAndThePictureIsTheSameAsAWholeDrawing) {
    image("blue", 0, 0, 720)->object()->setLocalScale({1, 1.8f, 1});
    Image* red = image("red", -200, 300);
    Image* green = image("green", 200, -300);
    Label* text = label("Score 10", 0, 500);
    KeptTarget kept;
    std::vector<SDL_Rect> damage;
    const float dt = 1.0f / 60;

    // The first picture is drawn whole.
    EXPECT_TRUE(renderer_->advanceAndCheck(engine_, dt, 360, 640));
    renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].w * damage[0].h, 360 * 640);

    // Nothing changed: the look says so, and a drawing anyway draws nothing.
    EXPECT_FALSE(renderer_->advanceAndCheck(engine_, dt, 360, 640));
    renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
    EXPECT_TRUE(damage.empty());

    struct Step {
        const char* what;
        std::function<void()> change;
        int maxArea;  // of the regions drawn, in pixels
    } steps[] = {
        {"a picture moves", [&] { red->object()->setLocalPosition({-150, 250, 0}); }, 4 * 70 * 70},
        {"a colour changes", [&] { green->color = {1, 1, 1, 0.5f}; }, 2 * 70 * 70},
        {"a text changes", [&] { text->text = "Score 2000"; }, 360 * 80},
        {"a picture goes", [&] { green->object()->setActive(false); }, 2 * 70 * 70},
        {"a picture comes", [&] { image("white", 0, -100, 50); }, 2 * 70 * 70},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        EXPECT_TRUE(renderer_->advanceAndCheck(engine_, dt, 360, 640));
        renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
        ASSERT_FALSE(damage.empty());
        int area = 0;
        for (const SDL_Rect& d : damage) area += d.w * d.h;
        EXPECT_LE(area, s.maxArea);
        expectSameAsAWholeDrawing(engine_, dir_, kept);
    }
    renderer_->releaseTextures(kept.renderer);
}

// A part of the picture drawn again just as before (a button that pulses through the same sizes)
// is copied as it was drawn the time before, and the picture is still the same as a whole drawing.
TEST_F(RendererTest, ARegionDrawnAgainJustAsBeforeIsCopiedAsItWasDrawn) {
    svg("soft", R"(<rect x="10" y="10" width="80" height="80" rx="20" fill="#2040ff" fill-opacity="0.8"/>)");
    image("green", 0, 0, 720)->object()->setLocalScale({1, 1.8f, 1});
    Image* button = image("soft", 0, -200, 200);
    Label* text = label("Level 7", 0, -200);
    text->object()->setParent(button->object());
    KeptTarget kept, whole;
    std::vector<SDL_Rect> damage;
    renderer_->advanceAndCheck(engine_, 1.0f / 60, 360, 640);
    renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
    const float pulse[] = {1.02f, 1.04f, 1.06f, 1.04f, 1.02f, 1.0f};
    for (int cycle = 0; cycle < 3; ++cycle)
        for (float k : pulse) {
            SCOPED_TRACE(testing::Message() << "cycle " << cycle << " scale " << k);
            button->object()->setLocalScale({k, k, 1});
            ASSERT_TRUE(renderer_->advanceAndCheck(engine_, 1.0f / 60, 360, 640));
            renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
            ASSERT_FALSE(damage.empty());
            // Drawn twice by the end of the second cycle: copied in the third.
            EXPECT_EQ(renderer_->stats().regionsCopied, cycle == 2 ? int(damage.size()) : 0);
            drawWhole(dir_, engine_, whole);
            SDL_RenderFlush(kept.renderer);
            EXPECT_EQ(kept.differences(whole), 0);
        }
    renderer_->releaseTextures(kept.renderer);
}

// A picture turned the same way draw after draw (a rocking chest) is turned once and copied from
// then on, and looks as one turned at each draw.
TEST_F(RendererTest, APictureTurnedAgainAndAgainIsTurnedOnceAndLooksTheSame) {
    svg("soft", R"(<rect x="10" y="10" width="80" height="80" rx="20" fill="#2040ff"/>)"
                R"(<circle cx="50" cy="50" r="30" fill="#ff2000" fill-opacity="0.5"/>)");
    image("green", 0, 0, 720)->object()->setLocalScale({1, 1.8f, 1});
    image("soft", -100, 200, 160)->object()->setLocalRotation(Quat::fromZDegrees(6));
    Image* halves = image("halves", 120, -250, 120);
    halves->object()->setLocalRotation(Quat::fromZDegrees(-4));
    halves->color = {1, 0.8f, 0.8f, 0.7f};
    image("red", 0, 500, 100)->object()->setLocalRotation(Quat::fromZDegrees(12.5f));
    KeptTarget kept, direct;
    for (int draw = 0; draw < 3; ++draw) {
        renderer_->advance(engine_, 1.0f / 60);
        renderer_->drawFrame(engine_, kept.renderer, 360, 640, nullptr);
    }
    EXPECT_EQ(renderer_->stats().turned, 3u);
    Renderer::Stats fresh;
    drawWhole(dir_, engine_, direct, &fresh);  // turns each picture as it draws it
    EXPECT_EQ(fresh.turned, 0u);
    SDL_RenderFlush(kept.renderer);
    int off = 0, changed = 0;
    for (int y = 0; y < 640; ++y)
        for (int x = 0; x < 360; ++x) {
            const Uint32 a = static_cast<Uint32*>(kept.surface->pixels)[y * kept.surface->pitch / 4 + x];
            const Uint32 b = static_cast<Uint32*>(direct.surface->pixels)[y * direct.surface->pitch / 4 + x];
            changed += a != b;
            for (int sh : {0, 8, 16})
                if (std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)) > 2) ++off;
        }
    EXPECT_EQ(off, 0) << changed << " pixels differ slightly";
    renderer_->releaseTextures(kept.renderer);
}

// Drawn into a target in the layout of a window's surface (RGB888), where opaque pictures and kept
// regions are made in that layout and the cores of see-through pictures are copied, the picture is
// the one drawn into an ARGB8888 target, draw after draw.
TEST_F(RendererTest, InTheWindowsOwnLayoutThePictureIsTheSameDrawAfterDraw) {
    svg("soft", R"(<rect x="10" y="10" width="80" height="80" rx="20" fill="#2040ff" fill-opacity="0.8"/>)");
    svg("button", R"(<rect x="4" y="4" width="92" height="92" rx="18" fill="#30c040"/>)");
    svg("backdrop", R"(<rect x="0" y="0" width="100" height="100" fill="#203050"/>)"
                    R"(<circle cx="50" cy="40" r="30" fill="#f0c020"/>)");
    image("backdrop", 0, 0, 720)->object()->setLocalScale({1, 1.8f, 1});
    Image* button = image("button", 0, -200, 260);
    label("Level 7", 0, -200)->object()->setParent(button->object());
    image("soft", -150, 250, 150)->object()->setLocalRotation(Quat::fromZDegrees(6));
    Image* fading = image("halves", 150, 250, 120);
    KeptTarget window(SDL_PIXELFORMAT_RGB888), argb;
    renderer_->setTargetFormat(window.renderer, window.surface->format->format);
    std::vector<SDL_Rect> damage;
    const float pulse[] = {1.0f, 1.02f, 1.04f, 1.06f, 1.04f, 1.02f};
    int copied = 0;
    for (int cycle = 0; cycle < 3; ++cycle)
        for (float k : pulse) {
            SCOPED_TRACE(testing::Message() << "cycle " << cycle << " scale " << k);
            button->object()->setLocalScale({k, 2.0f - k, 1});
            fading->color.a = 1.0f - 0.1f * k * float(cycle);
            renderer_->advance(engine_, 1.0f / 60);
            renderer_->drawFrame(engine_, window.renderer, 360, 640, &damage);
            copied += renderer_->stats().regionsCopied;
            SDL_RenderFlush(window.renderer);
            drawWhole(dir_, engine_, argb);
            int off = 0;
            for (int y = 0; y < 640; ++y)
                for (int x = 0; x < 360; ++x) {
                    const Uint32 a = static_cast<Uint32*>(window.surface->pixels)[y * window.surface->pitch / 4 + x];
                    const Uint32 b = static_cast<Uint32*>(argb.surface->pixels)[y * argb.surface->pitch / 4 + x];
                    // (SDL blends a faded opaque picture of either layout by its own rounding.)
                    for (int sh : {0, 8, 16})
                        if (std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)) > 1) ++off;
                }
            ASSERT_EQ(off, 0);
        }
    EXPECT_GT(copied, 0);  // the pulse came back through kept regions
    renderer_->releaseTextures(window.renderer);
}

TEST_F(RendererTest, APictureBlownUpFarPastTheScreenIsDrawnAsThePartThatShows) {
    // A panel at scale 90 (SDL's software renderer cannot scale a picture to such a size).
    Image* big = image("halves", 0, 0);
    big->object()->setLocalScale({90, 90, 1});
    auto p = shot();
    // The left half of the picture is red, the right half blue, about the screen's centre.
    EXPECT_PRED2(near, p->at(px(-100, 0)), kRed);
    EXPECT_PRED2(near, p->at(px(100, 0)), kBlue);
    // Mirrored, the halves change sides; turned, it is left out rather than drawn wrong.
    big->object()->setLocalScale({-90, 90, 1});
    p = shot();
    EXPECT_PRED2(near, p->at(px(-100, 0)), kBlue);
    EXPECT_PRED2(near, p->at(px(100, 0)), kRed);
    big->object()->setLocalRotation(Quat::fromZDegrees(30));
    p = shot();
    EXPECT_PRED2(near, p->at(px(0, 0)), (Rgb{0, 0, 0}));
}


// A see-through dim over the scene (copied as a strip of its colour, not blended pixel by pixel)
// and an opaque background (under which nothing is cleared) draw in part what they draw whole.
TEST_F(RendererTest, ADimOverMovingPicturesDrawsInPartWhatItDrawsWhole) {
    image("blue", 0, 0, 720)->object()->setLocalScale({1, 1.8f, 1});  // covers the screen, opaque
    Image* red = image("red", -200, 300);
    Image* dim = image("white", 0, 0, 720);
    dim->object()->setLocalScale({1, 1.8f, 1});
    dim->color = {0.2f, 0.3f, 0.4f, 0.5f};
    Image* green = image("green", 200, -300);
    KeptTarget kept;
    std::vector<SDL_Rect> damage;
    auto drawBoth = [&] {
        renderer_->advanceAndCheck(engine_, 1.0f / 60, 360, 640);
        renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
        expectSameAsAWholeDrawing(engine_, dir_, kept);
    };
    auto at = [&](const KeptTarget& t, Vec2 canvas) {
        Vec2 p = Renderer::worldToScreen({canvas.x * 0.01f, canvas.y * 0.01f}, 360, 640);
        Uint32 v = static_cast<Uint32*>(t.surface->pixels)[int(p.y) * t.surface->pitch / 4 + int(p.x)];
        return Rgb{int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
    };
    drawBoth();
    // Half of the dim's colour over blue, over red under it; green above it is untouched.
    EXPECT_PRED3(nearWithin, at(kept, {0, 0}), (Rgb{25, 38, 179}), 3);
    EXPECT_PRED3(nearWithin, at(kept, {-200, 300}), (Rgb{153, 38, 51}), 3);
    EXPECT_PRED3(nearWithin, at(kept, {200, -300}), (Rgb{0, 255, 0}), 3);
    struct Step {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"a picture moves under the dim", [&] { red->object()->setLocalPosition({-150, 250, 0}); }},
        {"one above it moves", [&] { green->object()->setLocalPosition({150, -250, 0}); }},
        {"the dim darkens", [&] { dim->color.a = 0.8f; }},
        {"the dim goes", [&] { dim->color.a = 0; }},
        {"it comes back", [&] { dim->color.a = 0.3f; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        drawBoth();
        ASSERT_FALSE(damage.empty());
    }
    EXPECT_PRED3(nearWithin, at(kept, {-150, 250}), (Rgb{194, 23, 31}), 3);
    renderer_->releaseTextures(kept.renderer);
}

// In software a text in colour, or fading, is drawn from a copy with the colour and alpha multiplied
// in: it shows in its colour at its alpha, and drawn in part it is what it is drawn whole.
TEST_F(RendererTest, AColouredFadingTextShowsItsColourAndDrawsInPartWhatItDrawsWhole) {
    Label* text = label("WWWW", 0, 0);
    text->fontSize = 120;
    KeptTarget kept;
    std::vector<SDL_Rect> damage;
    // The brightest pixel of the label's box, by its red.
    auto brightest = [&](const KeptTarget& t) {
        Rgb best{0, 0, 0};
        for (int y = 280; y < 360; ++y)
            for (int x = 20; x < 340; ++x) {
                Uint32 v = static_cast<Uint32*>(t.surface->pixels)[y * t.surface->pitch / 4 + x];
                Rgb c{int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
                if (c.r > best.r) best = c;
            }
        return best;
    };
    for (float alpha : {1.0f, 0.75f, 0.5f, 0.25f}) {
        SCOPED_TRACE(alpha);
        text->color = {1, 0.5f, 0, alpha};
        renderer_->advanceAndCheck(engine_, 1.0f / 60, 360, 640);
        renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
        expectSameAsAWholeDrawing(engine_, dir_, kept);
        const Rgb c = brightest(kept);  // over black: the colour times the alpha
        EXPECT_PRED3(nearWithin, c, (Rgb{int(255 * alpha), int(127 * alpha), 0}), 4);
    }
    renderer_->releaseTextures(kept.renderer);
}

// Pictures kept from an earlier run draw as they did then; a picture of one colour (a dim over
// the screen, kept as its colour alone) too, tinted and see-through, over and under others.
TEST_F(RendererTest, PicturesKeptFromAnEarlierRunDrawAsTheyDidThen) {
    const fs::path kept = dir_ / "kept";
    auto scene = [&] {
        image("halves", 0, 0, 720)->object()->setLocalScale({1, 1.8f, 1});
        image("red", -200, 300);
        Image* dim = image("white", 0, 0, 720);
        dim->object()->setLocalScale({1, 1.8f, 1});
        dim->color = {0.2f, 0.3f, 0.4f, 0.6f};
        image("green", 200, -300);
        Image* plain = image("blue", 0, 0, 300);  // one colour, opaque, drawn as it is
        plain->object()->setLocalScale({1, 0.5f, 1});
    };
    scene();
    renderer_->setPictureCache(kept.string());
    auto first = shot();
    int oneColour = 0, whole = 0;
    for (const auto& e : fs::directory_iterator(kept)) (e.path().extension() == ".fill" ? oneColour : whole)++;
    EXPECT_GE(oneColour, 2);  // the dim and the blue box
    EXPECT_GE(whole, 1);      // the halves

    // The next run reads them back.
    renderer_ = std::make_unique<Renderer>(dir_.string());
    renderer_->setBackgroundColor({0, 0, 0, 1});
    renderer_->setLetterboxColor({1, 1, 1, 1});
    renderer_->setPictureCache(kept.string());
    auto second = shot();
    ASSERT_EQ(first->w(), second->w());
    ASSERT_EQ(first->h(), second->h());
    int differ = 0;
    for (int y = 0; y < first->h(); ++y)
        for (int x = 0; x < first->w(); ++x) {
            const Rgb a = first->at(x, y), b = second->at(x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differ;
        }
    EXPECT_EQ(differ, 0);
    // The dim over the halves: the left red, the right blue, both dimmed; the blue box is plain.
    EXPECT_PRED3(nearWithin, second->at(px(-300, -500)), (Rgb{132, 46, 61}), 3);
    EXPECT_PRED3(nearWithin, second->at(px(0, 0)), (Rgb{0, 0, 255}), 3);
}

// A text far outside the screen (a panel waiting above it) is not made until it comes in; one whose
// box is outside but whose lines reach in is drawn; a picture outside, kept from an earlier run, shows
// when it comes in. Every picture is what a whole drawing makes.
TEST_F(RendererTest, WhatLiesFarOutsideTheScreenIsMadeOnlyWhenItComesIn) {
    image("blue", 0, 0, 720)->object()->setLocalScale({1, 1.8f, 1});
    label("Score 10", 0, 0);
    Label* far = label("Level 1", 0, 850);  // listed (its box reaches near), but surely outside
    Image* farPicture = image("red", 200, 700);  // a picture kept from an earlier run, too
    Label* reaching = label("A\nB\nC\nD", 0, 655);  // a box 10 high, 15 past the edge; 4 lines centred on it
    reaching->size = {600, 10};
    const std::string pictures = (dir_ / "kept").string();
    {
        Renderer earlier(dir_.string());
        earlier.setPictureCache(pictures);
        KeptTarget t;
        earlier.drawFrame(engine_, t.renderer, 360, 640, nullptr);
        earlier.releaseTextures(t.renderer);
    }
    renderer_->setPictureCache(pictures);
    KeptTarget kept;
    std::vector<SDL_Rect> damage;
    auto bright = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < 360; ++x) {
                const Uint32 v = static_cast<Uint32*>(kept.surface->pixels)[y * kept.surface->pitch / 4 + x];
                if ((v >> 16 & 255) > 160 && (v >> 8 & 255) > 160) ++n;
            }
        return n;
    };

    renderer_->advanceAndCheck(engine_, 1.0f / 60, 360, 640);
    renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
    EXPECT_EQ(renderer_->stats().textsRendered, 2);  // the score and the lines reaching in
    EXPECT_EQ(renderer_->stats().rasterised, 1);     // textures made: the background's
    expectSameAsAWholeDrawing(engine_, dir_, kept);
    EXPECT_GT(bright(0, 40) + bright(600, 640), 20);  // the lines that reach in show

    far->object()->setLocalPosition({0, -300, 0});
    farPicture->object()->setLocalPosition({200, -400, 0});
    renderer_->advanceAndCheck(engine_, 1.0f / 60, 360, 640);
    renderer_->drawFrame(engine_, kept.renderer, 360, 640, &damage);
    EXPECT_EQ(renderer_->stats().textsRendered, 1);
    EXPECT_EQ(renderer_->stats().rasterised, 1);  // the red one's
    ASSERT_FALSE(damage.empty());
    expectSameAsAWholeDrawing(engine_, dir_, kept);
    const Vec2 at = Renderer::worldToScreen({0, -3.0f}, 360, 640);
    EXPECT_GT(bright(int(at.y) - 15, int(at.y) + 15), 20);
    const Vec2 red = Renderer::worldToScreen({2.0f, -4.0f}, 360, 640);
    EXPECT_EQ(static_cast<Uint32*>(kept.surface->pixels)[int(red.y) * kept.surface->pitch / 4 + int(red.x)] & 0xFFFFFFu, 0xFF0000u);
    renderer_->releaseTextures(kept.renderer);
}
