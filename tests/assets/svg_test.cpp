// Checks the shipped SVG art the way the game sees it: through SDL_image's nanosvg rasteriser.
// nanosvg silently drops what it does not understand (fraction gradient coordinates collapse to one
// colour, unknown colour names turn grey, masks and <use> vanish), so a picture can "load" and still
// be wrong. These tests load every picture, look at its pixels and hold it to the manifest in
// assets/images/README.md.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>
#include "engine/runtime/runtime.h"

namespace fs = std::filesystem;

namespace {

fs::path assetDir() { return engine::defaultAssetDir(); }

fs::path imageDir() { return assetDir() / "images"; }

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Size {
    double w = 0, h = 0;
};

// Manifest rows look like "| tiles/kind1.svg | 64x64 | what it is |".
std::map<std::string, Size> readManifest() {
    std::map<std::string, Size> rows;
    std::istringstream in(readFile(imageDir() / "README.md"));
    static const std::regex row(R"(^\|\s*([A-Za-z0-9_./-]+\.svg)\s*\|\s*([0-9]+)\s*x\s*([0-9]+)\s*\|)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, row)) rows[m[1].str()] = {std::stod(m[2].str()), std::stod(m[3].str())};
    return rows;
}

std::vector<std::string> shippedSvgs() {
    std::vector<std::string> out;
    if (!fs::exists(imageDir())) return out;
    for (const auto& e : fs::recursive_directory_iterator(imageDir()))
        if (e.is_regular_file() && e.path().extension() == ".svg")
            out.push_back(fs::relative(e.path(), imageDir()).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

bool viewBoxSize(const std::string& text, Size& s) {
    static const std::regex vb(R"re(viewBox\s*=\s*"\s*[-0-9.]+[\s,]+[-0-9.]+[\s,]+([0-9.]+)[\s,]+([0-9.]+)\s*")re");
    std::smatch m;
    if (!std::regex_search(text, m, vb)) return false;
    s = {std::stod(m[1].str()), std::stod(m[2].str())};
    return true;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Rasterised like the engine does it, converted to byte-ordered RGBA for reading.
Surface rasterise(const std::string& text, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    Surface raw(IMG_LoadSizedSVG_RW(rw, w, h));
    SDL_RWclose(rw);
    if (!raw) return nullptr;
    return Surface(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

struct Pixel {
    int r, g, b, a;
};

Pixel at(const SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

struct PixelStats {
    int total = 0;
    int drawn = 0;       // alpha > 0
    int solid = 0;       // alpha >= 32
    int maxChroma = 0;   // largest max(R,G,B) - min(R,G,B) among the solid (or, if none, drawn) pixels
    int minAlpha = 255;
    double meanLuma = 0; // over drawn pixels
};

PixelStats stats(const SDL_Surface* s) {
    PixelStats st;
    int chromaSolid = 0, chromaDrawn = 0;
    double luma = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Pixel p = at(s, x, y);
            ++st.total;
            st.minAlpha = std::min(st.minAlpha, p.a);
            if (p.a == 0) continue;
            const int chroma = std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b});
            ++st.drawn;
            luma += 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
            chromaDrawn = std::max(chromaDrawn, chroma);
            if (p.a >= 32) {
                ++st.solid;
                chromaSolid = std::max(chromaSolid, chroma);
            }
        }
    st.maxChroma = st.solid > 0 ? chromaSolid : chromaDrawn;
    st.meanLuma = st.drawn > 0 ? luma / st.drawn : 0;
    return st;
}

// Constructs that nanosvg does not draw, with the reason shown on failure.
struct Forbidden {
    const char* pattern;
    const char* why;
};
const Forbidden kForbidden[] = {
    {R"(rgba\s*\()", "rgba() colours are not parsed"},
    {R"(hsla?\s*\()", "hsl() colours are not parsed"},
    {R"(<use\b)", "<use> is not drawn"},
    {R"(<symbol\b)", "<symbol> is not drawn"},
    {R"(clip-?[pP]ath)", "clip paths are ignored"},
    {R"(<mask\b|mask\s*=)", "masks are ignored"},
    {R"(<filter\b|filter\s*=)", "filters are ignored"},
    {R"(<text\b)", "<text> is not drawn"},
    {R"(\bhref\s*=)", "references are not followed"},
    {R"(<g\b[^>]*\sopacity\s*=)", "group opacity is applied to each child separately"},
};

// Gradient coordinates must be percentages (or user-space units with gradientUnits="userSpaceOnUse").
void checkGradients(const std::string& text) {
    static const std::regex grad(R"(<(linear|radial)Gradient\b[^>]*>)");
    static const std::regex coord(R"re(\s(x1|x2|y1|y2|cx|cy|r|fx|fy)\s*=\s*"([^"]*)")re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), grad); it != std::sregex_iterator(); ++it) {
        const std::string tag = (*it)[0].str();
        if (tag.find("userSpaceOnUse") != std::string::npos) continue;
        for (auto c = std::sregex_iterator(tag.begin(), tag.end(), coord); c != std::sregex_iterator(); ++c)
            EXPECT_NE((*c)[2].str().find('%'), std::string::npos)
                << "gradient coordinate " << (*c)[1] << "=\"" << (*c)[2] << "\" is a plain fraction: " << tag;
    }
}

// Paint values must be #hex, none or a gradient; nanosvg greys out most colour names.
void checkPaints(const std::string& text) {
    static const std::regex paint(R"re((?:fill|stroke|stop-color)\s*[=:]\s*"?\s*([^";\s>]+))re");
    static const std::regex ok(R"(^(#[0-9a-fA-F]{3}|#[0-9a-fA-F]{6}|none|url\(#[A-Za-z0-9_-]+\))$)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), paint); it != std::sregex_iterator(); ++it) {
        const std::string v = (*it)[1].str();
        EXPECT_TRUE(std::regex_match(v, ok)) << "paint \"" << v << "\" is not #hex, none or url(#id)";
    }
}

}  // namespace

TEST(SvgManifest, ListsExactlyTheShippedPictures) {
    const auto manifest = readManifest();
    const auto files = shippedSvgs();
    ASSERT_FALSE(files.empty()) << "no SVG under " << imageDir();
    for (const auto& f : files) EXPECT_TRUE(manifest.count(f)) << f << " is shipped but not in README.md";
    for (const auto& [path, size] : manifest) {
        EXPECT_TRUE(fs::exists(imageDir() / path)) << path << " is in README.md but missing";
        EXPECT_GT(size.w, 0);
        EXPECT_GT(size.h, 0);
    }
}

// Every picture loads, draws something, is not grey and has the manifest's shape.
TEST(SvgPictures, LoadDrawnInColourWithTheListedAspect) {
    const auto manifest = readManifest();
    for (const auto& f : shippedSvgs()) {
        SCOPED_TRACE(f);
        const std::string text = readFile(imageDir() / f);

        for (const auto& bad : kForbidden)
            EXPECT_FALSE(std::regex_search(text, std::regex(bad.pattern))) << bad.why;
        checkGradients(text);
        checkPaints(text);

        Size vb;
        ASSERT_TRUE(viewBoxSize(text, vb)) << "no viewBox";
        const auto row = manifest.find(f);
        if (row != manifest.end()) {
            const double want = row->second.w / row->second.h;
            EXPECT_NEAR(vb.w / vb.h, want, 0.02 * want) << "viewBox " << vb.w << "x" << vb.h;
        }

        const Surface s = rasterise(text, 128, 128);
        ASSERT_TRUE(s) << IMG_GetError();
        // Fitted into 128 x 128 with the aspect kept: the long side fills it.
        const double longSide = std::max(vb.w, vb.h);
        EXPECT_NEAR(s->w, 128.0 * vb.w / longSide, 1.0);
        EXPECT_NEAR(s->h, 128.0 * vb.h / longSide, 1.0);

        const PixelStats st = stats(s.get());
        EXPECT_GE(st.drawn, st.total / 100) << "blank: " << st.drawn << " of " << st.total << " pixels drawn";
        EXPECT_GT(st.maxChroma, 16) << "grey: every drawn pixel has R = G = B (unknown colour or lost gradient?)";
    }
}

TEST(SvgPictures, DimmingImageIsOpaqueDarkNavy) {
    const Surface s = rasterise(readFile(imageDir() / "ui/dim.svg"), 72, 128);
    ASSERT_TRUE(s) << IMG_GetError();
    const PixelStats st = stats(s.get());
    EXPECT_EQ(st.minAlpha, 255) << "the engine sets the opacity; the picture itself must cover the screen";
    EXPECT_LT(st.meanLuma, 48);
    const Pixel p = at(s.get(), s->w / 2, s->h / 2);
    EXPECT_GT(p.b, p.r + 16) << "navy, not black or grey";
}

namespace {

constexpr int kMask = 64;

std::vector<bool> silhouette(const std::string& file) {
    const Surface s = rasterise(readFile(imageDir() / file), kMask, kMask);
    std::vector<bool> m(kMask * kMask, false);
    if (!s || s->w != kMask || s->h != kMask) return m;
    for (int y = 0; y < kMask; ++y)
        for (int x = 0; x < kMask; ++x) m[y * kMask + x] = at(s.get(), x, y).a >= 128;
    return m;
}

// Share of the union of two silhouettes that both cover (1 = same shape).
double overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(both) / either : 0.0;
}

// Mean hue in degrees of the well-saturated solid pixels (a circular mean).
double meanHue(const std::string& file) {
    const Surface s = rasterise(readFile(imageDir() / file), kMask, kMask);
    if (!s) return -1;
    double sx = 0, sy = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Pixel p = at(s.get(), x, y);
            const int mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b});
            if (p.a < 200 || mx - mn < 60) continue;
            const double d = mx - mn;
            double h;
            if (mx == p.r) h = std::fmod((p.g - p.b) / d + 6.0, 6.0);
            else if (mx == p.g) h = (p.b - p.r) / d + 2.0;
            else h = (p.r - p.g) / d + 4.0;
            const double rad = h * M_PI / 3.0;
            sx += std::cos(rad);
            sy += std::sin(rad);
        }
    return std::fmod(std::atan2(sy, sx) * 180.0 / M_PI + 360.0, 360.0);
}

double hueDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

}  // namespace

// Players who cannot tell the colours apart must still tell the kinds apart by their outline: the five
// kinds and the special orange gem that stands in for one of them on some levels.
TEST(TilePictures, KindsDifferInShape) {
    std::vector<std::string> kinds = {"tiles/kind1.svg", "tiles/kind2.svg", "tiles/kind3.svg", "tiles/kind4.svg",
                                      "tiles/kind5.svg", "tiles/alt6.svg"};
    std::vector<std::vector<bool>> masks;
    for (const auto& k : kinds) masks.push_back(silhouette(k));
    for (size_t i = 0; i < kinds.size(); ++i)
        for (size_t j = i + 1; j < kinds.size(); ++j)
            EXPECT_LT(overlap(masks[i], masks[j]), 0.82) << kinds[i] << " and " << kinds[j] << " look alike in outline";
}

// An alternative picture keeps its kind's outline and hue family, with a different cut inside.
TEST(TilePictures, AlternativesKeepTheirKind) {
    struct Case {
        const char* alt;
        const char* kind;
    };
    const Case cases[] = {{"tiles/alt5.svg", "tiles/kind4.svg"},
                          {"tiles/alt7.svg", "tiles/kind5.svg"},
                          {"tiles/alt8.svg", "tiles/kind3.svg"},
                          {"tiles/alt9.svg", "tiles/kind2.svg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alt);
        EXPECT_GT(overlap(silhouette(c.alt), silhouette(c.kind)), 0.95) << "outline differs from " << c.kind;
        EXPECT_LT(hueDistance(meanHue(c.alt), meanHue(c.kind)), 20.0) << "hue differs from " << c.kind;
        EXPECT_NE(readFile(imageDir() / c.alt), readFile(imageDir() / c.kind)) << "no different cut";
    }
}

// The special gem stands in for red or yellow; beside the yellow star (its level shares both) it must
// read as another kind at a glance: far in hue and darker.
TEST(TilePictures, TheSpecialGemStandsApartFromTheYellowStar) {
    const double hue = hueDistance(meanHue("tiles/alt6.svg"), meanHue("tiles/kind4.svg"));
    const Surface star = rasterise(readFile(imageDir() / "tiles/kind4.svg"), kMask, kMask);
    const Surface sun = rasterise(readFile(imageDir() / "tiles/alt6.svg"), kMask, kMask);
    ASSERT_TRUE(star && sun);
    const double lighter = stats(star.get()).meanLuma - stats(sun.get()).meanLuma;
    // (The amber sun of old stood 12.6 degrees and 19 luma steps from the star.)
    EXPECT_GT(hue, 16.0);
    EXPECT_GT(lighter, 28.0);
}
