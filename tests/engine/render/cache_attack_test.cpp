// The kept pictures under attack: each damaged file in the cache folder (a changed body, two
// pictures of one size swapped, a header claiming a huge picture, a FIFO, a link to a file outside,
// a folder, a file cut short) is deleted and made again, the screen is the same as a clean run's
// pixel for pixel, nothing outside the folder is touched, and stale leftovers of saves go.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#include "engine/render/renderer.h"
#include "tests/game/home/home_scene.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// The screen's pixels (ARGB8888) of each scene, drawn with the kept pictures of `pictures`.
std::map<std::string, std::vector<Uint32>> screens(const fs::path& pictures, const fs::path& work) {
    std::map<std::string, std::vector<Uint32>> out;
    hometest::Home t(hometest::options("EN", {{"LEVEL", 1}, {"MONEY", 20}}, {{"POLICY", "OFF"}}));
    t.h.runtime().renderer().setPictureCache(pictures.string());
    for (const char* scene : {"Houmegame", "Game"}) {
        t.h.loadScene(scene);
        t.h.frames(2);
        const fs::path png = work / (std::string(scene) + ".png");
        std::string why;
        EXPECT_TRUE(t.h.screenshot(png.string(), &why)) << why;
        SDL_Surface* s = IMG_Load(png.c_str());
        if (!s) {
            ADD_FAILURE() << "cannot read " << png;
            continue;
        }
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        std::vector<Uint32>& px = out[scene];
        for (int y = 0; y < argb->h; ++y)
            for (int x = 0; x < argb->w; ++x) px.push_back(static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x]);
        SDL_FreeSurface(argb);
    }
    return out;
}

// The kept files by name.
std::map<std::string, std::string> keptFiles(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = readBytes(e.path());
    return out;
}

// The folder as it was after a clean run, and nothing else in it.
void restore(const fs::path& dir, const std::map<std::string, std::string>& clean) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path(), ec);
    for (const auto& [name, bytes] : clean) writeBytes(dir / name, bytes);
}

// Where a kept picture's width sits in its file: after the magic, the key's length and the key.
std::size_t sizeAt(const std::string& bytes) {
    std::uint32_t n = 0;
    std::memcpy(&n, bytes.data() + 8, 4);
    return 8 + 4 + n;
}

void setMtimeAgo(const fs::path& p, std::chrono::seconds ago) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - ago);
}

TEST(CacheAttacks, EveryDamagedPictureIsMadeAgainAndTheScreenIsAsInACleanRun) {
    const fs::path work = qvtest::makeTempDir("qv-cache-attacks");
    const fs::path pictures = work / "pictures";
    screens(pictures, work);  // the first run keeps its pictures
    const std::map<std::string, std::string> clean = keptFiles(pictures);
    const auto cleanScreens = screens(pictures, work);  // and the next reads them back
    ASSERT_EQ(cleanScreens.size(), 2u);

    // The two backgrounds: the largest pictures, of one size.
    std::vector<std::string> byBytes;
    for (const auto& [name, bytes] : clean)
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".argb") == 0) byBytes.push_back(name);
    std::sort(byBytes.begin(), byBytes.end(), [&](const std::string& a, const std::string& b) {
        return clean.at(a).size() > clean.at(b).size();
    });
    ASSERT_GE(byBytes.size(), 3u);
    const std::string first = byBytes[0], second = byBytes[1], small = byBytes.back();
    ASSERT_EQ(clean.at(first).size(), clean.at(second).size()) << "the home and the level background are of one size";

    const fs::path outside = work / "outside.argb";
    struct Case {
        const char* what;
        std::function<std::vector<std::string>(const fs::path&)> attack;  // the files it damaged
    };
    const Case cases[] = {
        {"one per cent of a body changed, its header intact",
         [&](const fs::path& dir) {
             std::string b = clean.at(first);
             const std::size_t body = sizeAt(b) + 16;
             for (std::size_t i = body; i < b.size(); i += 100) b[i] = char(b[i] ^ 0x5A);
             writeBytes(dir / first, b);
             return std::vector<std::string>{first};
         }},
        {"two pictures of one size swapped between their keys",
         [&](const fs::path& dir) {
             writeBytes(dir / first, clean.at(second));
             writeBytes(dir / second, clean.at(first));
             return std::vector<std::string>{first, second};
         }},
        {"a header claiming 16384 x 16384",
         [&](const fs::path& dir) {
             std::string b = clean.at(first);
             const std::int32_t huge[2] = {16384, 16384};
             std::memcpy(b.data() + sizeAt(b), huge, 8);
             writeBytes(dir / first, b);
             return std::vector<std::string>{first};
         }},
        {"a header claiming its own size with a body too short",
         [&](const fs::path& dir) {
             writeBytes(dir / first, clean.at(first).substr(0, clean.at(first).size() / 2));
             return std::vector<std::string>{first};
         }},
        {"a FIFO in place of the first picture",
         [&](const fs::path& dir) {
             fs::remove(dir / first);
             EXPECT_EQ(::mkfifo((dir / first).c_str(), 0644), 0);
             return std::vector<std::string>{first};
         }},
        {"a link to a file outside the folder",
         [&](const fs::path& dir) {
             writeBytes(outside, clean.at(first));
             setMtimeAgo(outside, std::chrono::hours(48));
             fs::remove(dir / first);
             fs::create_symlink(outside, dir / first);
             return std::vector<std::string>{first};
         }},
        {"a folder in place of a picture",
         [&](const fs::path& dir) {
             fs::remove(dir / small);
             fs::create_directory(dir / small);
             return std::vector<std::string>{small};
         }},
        {"leftovers of saves cut short, one stale and one fresh",
         [&](const fs::path& dir) {
             writeBytes(dir / (small + ".0123456789abcdef.tmp"), "half a picture");
             setMtimeAgo(dir / (small + ".0123456789abcdef.tmp"), std::chrono::minutes(5));
             writeBytes(dir / (small + ".fedcba9876543210.tmp"), "a save in progress");
             std::string b = clean.at(small);
             b.back() = char(b.back() ^ 1);  // a store happens: the trim looks at the folder
             writeBytes(dir / small, b);
             return std::vector<std::string>{small};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restore(pictures, clean);
        const std::vector<std::string> damaged = c.attack(pictures);
        const auto now = screens(pictures, work);
        for (const char* scene : {"Houmegame", "Game"}) {
            ASSERT_TRUE(now.count(scene)) << scene;
            const auto& a = cleanScreens.at(scene);
            const auto& b = now.at(scene);
            ASSERT_EQ(a.size(), b.size()) << scene;
            std::size_t differ = 0;
            for (std::size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
            EXPECT_EQ(differ, 0u) << scene << ": pixels that differ from a clean run";
        }
        for (const std::string& name : damaged) {
            const fs::file_status st = fs::symlink_status(pictures / name);
            EXPECT_TRUE(fs::is_regular_file(st)) << name << " is a file again";
            if (fs::is_regular_file(st)) { EXPECT_TRUE(readBytes(pictures / name) == clean.at(name)) << name << " was made again"; }
        }
        for (const auto& [name, bytes] : clean)
            if (std::find(damaged.begin(), damaged.end(), name) == damaged.end()) {
                EXPECT_TRUE(readBytes(pictures / name) == bytes) << name << " is kept as it was";
            }
        if (fs::exists(outside)) {
            EXPECT_TRUE(readBytes(outside) == clean.at(first)) << "the file outside is untouched";
            const auto age = fs::file_time_type::clock::now() - fs::last_write_time(outside);
            EXPECT_GT(age, std::chrono::hours(47)) << "the file outside keeps its time";
            fs::remove(outside);
        }
        if (std::string(c.what).rfind("leftovers", 0) == 0) {
            EXPECT_FALSE(fs::exists(pictures / (small + ".0123456789abcdef.tmp"))) << "the stale leftover goes";
            EXPECT_TRUE(fs::exists(pictures / (small + ".fedcba9876543210.tmp"))) << "a save in progress stays";
        }
    }
    std::error_code ec;
    fs::remove_all(work, ec);
}

}  // namespace
