// The desktop program as a player gets it: `cmake --install` into a fresh prefix puts the binary,
// the assets, the menu entry and the icon in their places, and the installed game runs from any
// folder, finding its assets beside itself.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/harness.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool run(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(InstalledGame, RunsFromAnotherFolderWithItsAssetsIconAndMenuEntry) {
    const fs::path prefix = qvtest::makeTempDir("qv-install");
    const fs::path build = qvtest::programPath().parent_path();
    const fs::path log = prefix / "install.log";
    ASSERT_TRUE(run(std::string("'") + QV_CMAKE + "' --install '" + build.string() + "' --prefix '" + prefix.string() +
                    "' > '" + log.string() + "' 2>&1"))
        << readText(log);

    for (const char* file : {"bin/quellivox", "share/quellivox/assets/settings.json",
                             "share/quellivox/assets/scenes/Start.json", "share/quellivox/assets/sounds/recipes.json",
                             "share/icons/hicolor/scalable/apps/quellivox.svg",
                             "share/icons/hicolor/48x48/apps/quellivox.png",
                             "share/icons/hicolor/256x256/apps/quellivox.png"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    const std::string desktop = readText(prefix / "share/applications/quellivox.desktop");
    for (const char* line : {"[Desktop Entry]", "Type=Application", "Name=Quellivox", "Exec=quellivox", "Icon=quellivox"})
        EXPECT_NE(desktop.find(line), std::string::npos) << line;

    // Run headless from a folder of its own, with no hint where the assets are.
    const fs::path work = qvtest::makeTempDir("qv-installed-run");
    std::ofstream(work / "script.txt") << "frames 3\ndump dump.json\n";
    const std::string game = "env -u QV_ASSET_DIR '" + (prefix / "bin/quellivox").string() + "'";
    EXPECT_TRUE(run("cd '" + work.string() + "' && " + game + " --headless --script script.txt --data-dir data > out.txt 2>&1"))
        << readText(work / "out.txt");
    std::ifstream dumpFile(work / "dump.json");
    ASSERT_TRUE(dumpFile);
    const nlohmann::json dump = nlohmann::json::parse(dumpFile);
    EXPECT_EQ(dump["scene"], "Start");
    EXPECT_TRUE(fs::is_regular_file(work / "data" / "player-state.json"));

    EXPECT_TRUE(run("cd '" + work.string() + "' && " + game + " --version > version.txt 2>&1"));
    EXPECT_EQ(readText(work / "version.txt").rfind("quellivox ", 0), 0u) << readText(work / "version.txt");

    std::error_code ec;
    fs::remove_all(prefix, ec);
    fs::remove_all(work, ec);
}

}  // namespace
