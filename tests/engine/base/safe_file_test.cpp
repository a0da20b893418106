// Writing the game's files: whatever stands at the target's place (a file, nothing, a link, a
// folder, a FIFO, a device) and whatever the disk does (it is full), a save either replaces a
// regular file whole or is refused with a message naming the file; it never writes through a
// link, never replaces what is not a file, and leaves no temporary file behind. The game's writers
// (the store, the window size, dumps, screenshots) all go this way.
#include "engine/base/safe_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/script_driver.h"
#include "engine/base/store.h"
#include "engine/platform/window_size_store.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

// Files of the folder whose names end in ".tmp", but for those listed.
std::vector<std::string> temporaries(const fs::path& dir, const std::vector<std::string>& planted = {}) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.find(".tmp") != std::string::npos && std::find(planted.begin(), planted.end(), n) == planted.end()) out.push_back(n);
    }
    return out;
}

// While it lives, files of this process cannot grow past `bytes`: a disk that is full.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit r = saved_;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

class SafeFile : public ::testing::Test {
protected:
    void SetUp() override { dir_ = qvtest::makeTempDir("qv-safe-file"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(SafeFile, ASaveReplacesOnlyARegularFileOrNothingAndSaysWhyNot) {
    const std::string outsideBytes = "outside, not ours";
    struct Case {
        const char* what;
        std::function<fs::path(const fs::path& dir, const fs::path& outside)> place;  // makes the target's place
        bool saved;
        const char* why;  // part of the message when refused
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path& d, const fs::path&) { return d / "f.json"; }, true, ""},
        {"a regular file",
         [](const fs::path& d, const fs::path&) {
             writeBytes(d / "f.json", "old");
             return d / "f.json";
         },
         true, ""},
        {"a link to a file outside",
         [](const fs::path& d, const fs::path& o) {
             fs::create_symlink(o, d / "f.json");
             return d / "f.json";
         },
         false, "symbolic link"},
        {"a link to nothing",
         [](const fs::path& d, const fs::path&) {
             fs::create_symlink(d / "nowhere", d / "f.json");
             return d / "f.json";
         },
         false, "symbolic link"},
        {"a folder",
         [](const fs::path& d, const fs::path&) {
             fs::create_directory(d / "f.json");
             return d / "f.json";
         },
         false, "folder"},
        {"a FIFO",
         [](const fs::path& d, const fs::path&) {
             EXPECT_EQ(::mkfifo((d / "f.json").c_str(), 0644), 0);
             return d / "f.json";
         },
         false, "FIFO"},
        {"a device", [](const fs::path&, const fs::path&) { return fs::path("/dev/null"); }, false, "device"},
        {"a folder that is not there", [](const fs::path& d, const fs::path&) { return d / "missing" / "f.json"; }, false,
         "missing/f.json"},
        {"a link planted at the old temporary name",
         [](const fs::path& d, const fs::path& o) {
             fs::create_symlink(o, d / "f.json.tmp");
             return d / "f.json";
         },
         true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = dir_ / "case";
        std::error_code ec;
        fs::remove_all(d, ec);
        fs::create_directory(d);
        const fs::path outside = dir_ / "outside.json";
        writeBytes(outside, outsideBytes);
        const fs::path target = c.place(d, outside);
        const fs::file_status before = fs::symlink_status(target, ec);
        std::string error;
        EXPECT_EQ(engine::saveFile(target.string(), std::string("new\n"), &error), c.saved) << error;
        if (c.saved) {
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
            EXPECT_EQ(readBytes(target), "new\n");
        } else {
            EXPECT_NE(error.find(target.string()), std::string::npos) << "the message names the file: " << error;
            EXPECT_NE(error.find(c.why), std::string::npos) << error;
            EXPECT_EQ(fs::symlink_status(target, ec).type(), before.type()) << "what stood there stays";
        }
        EXPECT_EQ(readBytes(outside), outsideBytes) << "nothing is written through a link";
        if (fs::exists(d)) { EXPECT_EQ(temporaries(d, {"f.json.tmp"}), std::vector<std::string>{}) << "no temporary file left"; }
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is still a device";
}

TEST_F(SafeFile, OnAFullDiskTheOldContentsStayAndTheFailureIsReported) {
    const fs::path target = dir_ / "f.json";
    writeBytes(target, "the old contents\n");
    std::string error;
    {
        FullDisk full(8);
        EXPECT_FALSE(engine::saveFile(target.string(), std::string(4096, 'x'), &error));
    }
    EXPECT_NE(error.find(target.string()), std::string::npos) << error;
    EXPECT_EQ(readBytes(target), "the old contents\n");
    EXPECT_EQ(temporaries(dir_), std::vector<std::string>{});
}

TEST_F(SafeFile, ARegularFileIsReadAndAnythingElseIsRefusedWithoutWaiting) {
    writeBytes(dir_ / "file", "bytes");
    fs::create_symlink(dir_ / "file", dir_ / "link");
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    struct Case {
        std::string path;
        bool followLinks;
        std::uintmax_t most;
        bool read;
    } cases[] = {
        {(dir_ / "file").string(), false, 100, true},   {(dir_ / "link").string(), true, 100, true},
        {(dir_ / "link").string(), false, 100, false},  {(dir_ / "folder").string(), true, 100, false},
        {(dir_ / "fifo").string(), true, 100, false},   {"/dev/zero", true, 100, false},
        {(dir_ / "file").string(), false, 4, false},    {(dir_ / "missing").string(), true, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.followLinks ? " (links followed)" : ""));
        std::string bytes, why;
        EXPECT_EQ(engine::readRegularFile(c.path, c.most, &bytes, &why, c.followLinks), c.read) << why;
        if (c.read) { EXPECT_EQ(bytes, "bytes"); }
        if (!c.read) { EXPECT_NE(why.find(c.path), std::string::npos) << why; }
    }
}

// The game's own writers, each with a link at its file's place, a link planted at its old
// temporary name, and a full disk.
TEST_F(SafeFile, TheGamesWritersNeitherFollowLinksNorLoseTheOldFile) {
    const fs::path outside = dir_ / "outside";
    using Writer = std::function<bool(const fs::path& target)>;  // true when it says it saved
    qvtest::Harness h;
    h.loadScene("Demo");
    app::ScriptDriver driver(h.runtime());
    auto scriptOk = [&](const std::string& line) {
        try {
            driver.runLine(line, 1);
            return true;
        } catch (const app::ScriptError&) {
            return false;
        }
    };
    struct Case {
        const char* what;
        const char* file;
        Writer write;
    };
    Case cases[] = {
        {"the store", "player-state.json",
         [](const fs::path& t) {
             engine::Store s;
             s.setLogger([](const std::string&) {});
             s.open(t);
             s.setInt("LEVEL", 4);
             s.flush();
             return !s.dirty();
         }},
        {"the window size", "window.json",
         [n = 0](const fs::path& t) mutable {
             const int width = 500 + n++;  // a new size every time: read back, it shows the save held
             engine::writeWindowSize(t.string(), width, 900);
             int w = 0, h = 0;
             return engine::readWindowSize(t.string(), &w, &h) && w == width && h == 900;
         }},
        {"a dump", "dump.json", [&](const fs::path& t) { return scriptOk("dump " + t.string()); }},
        {"a screenshot", "shot.png", [&](const fs::path& t) { return scriptOk("screenshot " + t.string()); }},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = dir_ / "w";
        std::error_code ec;
        fs::remove_all(d, ec);
        fs::create_directory(d);
        const fs::path target = d / c.file;

        // A link planted at the old temporary name is neither followed nor made the file.
        writeBytes(outside, "{}\n");  // outside, and a store that reads as empty
        fs::create_symlink(outside, fs::path(target.string() + ".tmp"));
        EXPECT_TRUE(c.write(target));
        EXPECT_EQ(readBytes(outside), "{}\n");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
        const std::string good = readBytes(target);
        fs::remove(fs::path(target.string() + ".tmp"), ec);

        // On a full disk the file saved before stays as it was.
        {
            FullDisk full(16);
            EXPECT_FALSE(c.write(target));
        }
        EXPECT_EQ(readBytes(target), good) << "the old file stays";
        EXPECT_EQ(temporaries(d), std::vector<std::string>{});

        // A link at the file's place stays a link to an untouched file.
        fs::remove(target);
        fs::create_symlink(outside, target);
        EXPECT_FALSE(c.write(target));
        EXPECT_EQ(readBytes(outside), "{}\n");
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));

        // A folder at the file's place leaves nothing behind (the store sets it aside and starts anew).
        fs::remove(target);
        fs::create_directory(target);
        c.write(target);
        EXPECT_EQ(temporaries(d), std::vector<std::string>{});
    }
}

}  // namespace
