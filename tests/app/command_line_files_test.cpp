// The command line and the files it names: a script is a regular file of a sane size (a folder,
// /dev/zero, a FIFO or a huge file is a usage error, said in one line), a byte-order mark before
// it is skipped, a scene or a bot level that does not exist is a usage error, the soak names its
// repro file before it runs, and an asset that is not a file is reported with its file's name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "app/app_main.h"
#include "app/command_line.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

class CommandLineFiles : public ::testing::Test {
protected:
    void SetUp() override { dir_ = qvtest::makeTempDir("qv-command-line"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    int app(std::vector<std::string> args) {
        out_.str("");
        err_.str("");
        return app::runApp(args, out_, err_);
    }
    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(CommandLineFiles, AScriptIsARegularFileOfASaneSize) {
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    std::ofstream(dir_ / "huge");
    fs::resize_file(dir_ / "huge", std::uintmax_t(1) << 30);  // sparse: nothing is written
    std::ofstream(dir_ / "bom.txt", std::ios::binary) << "\xEF\xBB\xBF" << "frames 2\n";
    std::ofstream(dir_ / "plain.txt", std::ios::binary) << "frames 2\n";
    struct Case {
        std::string script;
        int exit;
        const char* why;  // part of the one line
    } cases[] = {
        {(dir_ / "folder").string(), 2, "folder"},
        {"/dev/zero", 2, "device"},
        {(dir_ / "fifo").string(), 2, "FIFO"},
        {(dir_ / "huge").string(), 2, "too large"},
        {(dir_ / "missing.txt").string(), 2, "missing.txt"},
        {(dir_ / "bom.txt").string(), 0, ""},
        {(dir_ / "plain.txt").string(), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(app({"--headless", "--script", c.script, "--data-dir", (dir_ / "data").string()}), c.exit) << err_.str();
        if (c.exit != 0) {
            const std::string err = err_.str();
            EXPECT_NE(err.find(c.script), std::string::npos) << err;
            EXPECT_NE(err.find(c.why), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        } else {
            EXPECT_EQ(err_.str(), "");
            EXPECT_NE(out_.str().find("ran 3 frames"), std::string::npos) << out_.str();
        }
    }
}

TEST_F(CommandLineFiles, AScenesOrALevelThatDoesNotExistIsAUsageError) {
    struct Case {
        std::vector<std::string> args;
        bool usage;
    } cases[] = {
        {{"--headless", "--scene", "Nope"}, true},       {{"--headless", "--scene", "../scenes/Game"}, true},
        {{"--headless", "--bot", "376-376"}, true},      {{"--headless", "--bot", "375-376"}, true},
        {{"--headless", "--bot", "0-3"}, true},          {{"--headless", "--bot", "375-375"}, false},
        {{"--headless", "--bot", "1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        if (c.usage) {
            EXPECT_EQ(app(c.args), 2);
            EXPECT_NE(err_.str().find("usage:"), std::string::npos) << err_.str();
            EXPECT_NE(err_.str().find(c.args.back()), std::string::npos) << err_.str();
        } else {
            EXPECT_NO_THROW(app::parseCommandLine(c.args));
        }
    }
}

TEST_F(CommandLineFiles, TheSoakNamesItsReproFileBeforeItRuns) {
    const std::string repro = (dir_ / "repro.txt").string();
    EXPECT_EQ(app({"--headless", "--soak", "3", "--seed", "4", "--repro", repro}), 0) << err_.str();
    const std::string err = err_.str();
    EXPECT_EQ(err.rfind("soak: seed 4, 3 events", 0), 0u) << err;
    EXPECT_NE(err.find(repro), std::string::npos) << err;
}

// An asset folder like the game's, with one of its files replaced by a folder.
TEST_F(CommandLineFiles, AnAssetThatIsNotAFileIsReportedWithItsName) {
    const fs::path real = QV_ASSET_DIR;
    struct Case {
        const char* asFolder;  // the asset made a folder
        const char* script;
    } cases[] = {
        {"settings.json", "frames 1\n"},
        {"scenes/Start.json", "frames 1\n"},
        {"scenes/Policy.json", "scene Policy\n"},
        {"sounds/recipes.json", "frames 1\n"},
    };
    const char* old = std::getenv("QV_ASSET_DIR");
    const std::string oldDir = old ? old : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asFolder);
        const fs::path assets = dir_ / "assets";
        std::error_code ec;
        fs::remove_all(assets, ec);
        fs::create_directories(assets / "scenes");
        fs::create_directories(assets / "sounds");
        fs::create_directory_symlink(real / "images", assets / "images");
        fs::copy_file(real / "settings.json", assets / "settings.json");
        fs::copy_file(real / "sounds" / "recipes.json", assets / "sounds" / "recipes.json");
        for (const auto& e : fs::directory_iterator(real / "scenes")) fs::copy_file(e.path(), assets / "scenes" / e.path().filename());
        fs::remove(assets / c.asFolder);
        fs::create_directory(assets / c.asFolder);
        std::ofstream(dir_ / "s.txt") << c.script;
        ::setenv("QV_ASSET_DIR", assets.c_str(), 1);
        const int code = app({"--headless", "--script", (dir_ / "s.txt").string(), "--data-dir", (dir_ / "data").string()});
        EXPECT_NE(code, 0);
        EXPECT_NE(err_.str().find(c.asFolder), std::string::npos) << err_.str();
        EXPECT_EQ(err_.str().find("basic_filebuf"), std::string::npos) << err_.str();
    }
    if (old)
        ::setenv("QV_ASSET_DIR", oldDir.c_str(), 1);
    else
        ::unsetenv("QV_ASSET_DIR");
}

}  // namespace
