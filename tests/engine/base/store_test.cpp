#include "engine/base/store.h"

#include <cerrno>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/safe_file.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Store;
using json = nlohmann::json;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "qv-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<fs::path> damagedFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
    }
    return out;
}

class StoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        store.setLogger([this](const std::string& line) { logLines.push_back(line); });
    }
    fs::path file() const { return dir.path() / "player-state.json"; }

    TempDir dir;
    Store store;
    std::vector<std::string> logLines;
};

TEST(StoreMemory, AbsentKeysReadAsZeroAndEmpty) {
    Store s;
    EXPECT_FALSE(s.has("LEVEL"));
    EXPECT_EQ(s.getInt("LEVEL"), 0);
    EXPECT_EQ(s.getString("LANG"), "");
    EXPECT_TRUE(s.keys().empty());
    EXPECT_FALSE(s.dirty());
}

TEST(StoreMemory, ValuesKeepTheirTypeAndTheOtherTypeReadsAsDefault) {
    Store s;
    s.setInt("MONEY", 42);
    s.setString("LANG", "RU");
    s.setString("NUMTEXT", "17");
    EXPECT_EQ(s.getInt("MONEY"), 42);
    EXPECT_EQ(s.getString("MONEY"), "");
    EXPECT_EQ(s.getString("LANG"), "RU");
    EXPECT_EQ(s.getInt("LANG"), 0);
    EXPECT_EQ(s.getInt("NUMTEXT"), 0) << "a string that looks like a number is not an int";
    EXPECT_TRUE(s.has("MONEY"));
    EXPECT_TRUE(s.has("LANG"));

    const nlohmann::json j = s.toJson();
    EXPECT_TRUE(j.at("MONEY").is_number_integer());
    EXPECT_EQ(j.at("MONEY").get<int>(), 42);
    EXPECT_TRUE(j.at("NUMTEXT").is_string());
    EXPECT_EQ(j.at("NUMTEXT").get<std::string>(), "17");
}

TEST(StoreMemory, LatestWriteDecidesTheType) {
    Store s;
    s.setInt("K", 5);
    s.setString("K", "five");
    EXPECT_EQ(s.getInt("K"), 0);
    EXPECT_EQ(s.getString("K"), "five");
    s.setInt("K", 6);
    EXPECT_EQ(s.getInt("K"), 6);
    EXPECT_EQ(s.getString("K"), "");
}

TEST(StoreMemory, StoredZeroAndEmptyStringArePresent) {
    Store s;
    s.setInt("quantity0", 0);
    s.setString("MUSIC", "");
    EXPECT_TRUE(s.has("quantity0"));
    EXPECT_TRUE(s.has("MUSIC"));
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"MUSIC", "quantity0"}));
}

TEST(StoreMemory, DirtyFollowsRealChangesAndFlushClearsIt) {
    Store s;
    s.setInt("A", 1);
    EXPECT_TRUE(s.dirty());
    s.flush();  // memory mode: nothing to write
    EXPECT_FALSE(s.dirty());
    s.setInt("A", 1);
    EXPECT_FALSE(s.dirty()) << "writing the same value changes nothing";
    s.setString("A", "1");
    EXPECT_TRUE(s.dirty()) << "a type change is a change";
    s.saveIfDirty();
    EXPECT_FALSE(s.dirty());
}

TEST_F(StoreFileTest, MissingFileIsAFreshInstall) {
    store.open(file());
    EXPECT_TRUE(store.keys().empty());
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(damagedFiles(dir.path()).empty());
}

TEST_F(StoreFileTest, RoundTripKeepsValuesAndTypes) {
    store.open(file());
    store.setInt("LEVEL", 12);
    store.setInt("MIN", INT_MIN);
    store.setInt("MAX", INT_MAX);
    store.setInt("NEG", -7);
    store.setString("LANG", "DE");
    store.setString("LastSession", "2024-03-01 12:00:05");
    store.setString("UNICODE", "Ежедневный бонус — Täglicher «Bonus»\n\t\"q\"");
    store.setString("EMPTY", "");
    store.setString("DIGITS", "123");
    store.setInt("", 3);  // an empty key is still a key
    store.flush();
    EXPECT_FALSE(store.dirty());
    ASSERT_TRUE(fs::exists(file()));
    EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));

    Store again;
    again.setLogger([this](const std::string& line) { logLines.push_back(line); });
    again.open(file());
    EXPECT_EQ(again.toJson(), store.toJson());
    EXPECT_EQ(again.getInt("MIN"), INT_MIN);
    EXPECT_EQ(again.getInt("MAX"), INT_MAX);
    EXPECT_EQ(again.getInt("DIGITS"), 0);
    EXPECT_EQ(again.getString("DIGITS"), "123");
    EXPECT_TRUE(again.has("EMPTY"));
    EXPECT_EQ(again.getInt(""), 3);
    EXPECT_FALSE(again.dirty());
    EXPECT_TRUE(logLines.empty());

    // The file is a plain JSON object a person can read.
    const nlohmann::json onDisk = nlohmann::json::parse(readFile(file()));
    EXPECT_TRUE(onDisk.is_object());
    EXPECT_TRUE(onDisk.at("LEVEL").is_number_integer());
}

TEST_F(StoreFileTest, OpenReplacesWhatWasInMemory) {
    writeFile(file(), R"({"LEVEL": 4})");
    store.setInt("STALE", 1);
    store.open(file());
    EXPECT_FALSE(store.has("STALE"));
    EXPECT_EQ(store.getInt("LEVEL"), 4);
}

TEST_F(StoreFileTest, SaveIfDirtyWritesOnlyAfterAChange) {
    store.open(file());
    store.saveIfDirty();
    EXPECT_FALSE(fs::exists(file()));
    store.setInt("MONEY", 20);
    store.saveIfDirty();
    ASSERT_TRUE(fs::exists(file()));
    fs::remove(file());
    store.saveIfDirty();
    EXPECT_FALSE(fs::exists(file())) << "nothing changed, nothing written";
    store.flush();
    EXPECT_TRUE(fs::exists(file())) << "an explicit flush always writes";
}

TEST_F(StoreFileTest, SaveCreatesAMissingDataFolder) {
    const fs::path nested = dir.path() / "a" / "b" / "player-state.json";
    store.open(nested);
    store.setInt("LEVEL", 1);
    store.flush();
    EXPECT_TRUE(fs::exists(nested));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(StoreFileTest, LeftoverTemporaryFileDoesNotDisturbLoading) {
    writeFile(file(), R"({"LEVEL": 9})");
    writeFile(fs::path(file()) += ".tmp", R"({"LEVEL": 1)");  // a save cut short
    store.open(file());
    EXPECT_EQ(store.getInt("LEVEL"), 9);
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
}

TEST_F(StoreFileTest, SaveFailureIsLoggedOnceAndKeepsTheStoreDirty) {
    // A regular file where the data folder should be: nothing can be created under it.
    const fs::path blocker = dir.path() / "blocker";
    writeFile(blocker, "x");
    store.open(blocker / "player-state.json");
    store.setInt("MONEY", 5);
    store.flush();
    store.flush();
    store.saveIfDirty();
    EXPECT_TRUE(store.dirty());
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("failed"), std::string::npos);
    EXPECT_EQ(store.getInt("MONEY"), 5) << "the values stay readable in memory";
    EXPECT_EQ(store.refusal(), engine::SaveRefusal::Failed);
}

// A disk that refuses writes, then takes them again.
struct RefusingDisk {
    bool refuses = true;
    int failWith = 0;  // the errno of a refused write (0: a failure without one)
    int tries = 0;
    Store::FileWriter writer() {
        return [this](const fs::path& f, const std::string& data, std::string* error, int* code) {
            ++tries;
            if (!refuses) return engine::saveFile(f.string(), data, error, {}, code);
            *error = "refused";
            *code = failWith;
            return false;
        };
    }
};

TEST_F(StoreFileTest, ARefusedSaveStaysDirtyKeepsTheOldFileAndIsTriedAgainUntilOneLands) {
    using engine::SaveRefusal;
    struct Case {
        int error;
        SaveRefusal refusal;
    };
    for (const Case& c : {Case{ENOSPC, SaveRefusal::StorageFull}, Case{EDQUOT, SaveRefusal::StorageFull},
                          Case{EIO, SaveRefusal::Failed}, Case{EACCES, SaveRefusal::Failed}, Case{0, SaveRefusal::Failed}}) {
        SCOPED_TRACE("errno " + std::to_string(c.error));
        const std::string old = R"({"LEVEL": 4})";
        writeFile(file(), old);
        RefusingDisk disk;
        disk.failWith = c.error;
        store.setFileWriter(disk.writer());
        store.open(file());
        logLines.clear();
        store.setInt("LEVEL", 5);

        store.saveIfDirty(10.0);
        EXPECT_EQ(disk.tries, 1);
        EXPECT_EQ(store.refusal(), c.refusal);
        EXPECT_TRUE(store.dirty());
        EXPECT_EQ(readFile(file()), old) << "the old save stays whole";
        EXPECT_EQ(logLines.size(), 1u);

        // The frames try again only every few seconds; an explicit save tries at once.
        store.saveIfDirty(10.5);
        store.saveIfDirty(12.9);
        EXPECT_EQ(disk.tries, 1);
        store.flush();
        EXPECT_EQ(disk.tries, 2);
        store.saveIfDirty(15.8);
        EXPECT_EQ(disk.tries, 2);
        store.saveIfDirty(16.0);
        EXPECT_EQ(disk.tries, 3);
        EXPECT_EQ(store.refusal(), c.refusal);
        EXPECT_EQ(logLines.size(), 1u) << "a run of refusals is logged once";

        // The disk takes writes again: the next try lands.
        disk.refuses = false;
        store.saveIfDirty(17.0);
        EXPECT_EQ(disk.tries, 3);
        store.saveIfDirty(19.1);
        EXPECT_EQ(disk.tries, 4);
        EXPECT_EQ(store.refusal(), SaveRefusal::None);
        EXPECT_FALSE(store.dirty());
        Store check;
        check.open(file());
        EXPECT_EQ(check.getInt("LEVEL"), 5);
        store.setFileWriter({});
    }
}

// The browser writes the file, then its database says whether the save landed.
TEST_F(StoreFileTest, APlatformRefusalStandsUntilThePlatformSaysASaveLanded) {
    using engine::SaveRefusal;
    for (SaveRefusal why : {SaveRefusal::StorageFull, SaveRefusal::Unavailable, SaveRefusal::Failed}) {
        SCOPED_TRACE(int(why));
        store.open(file());
        int handed = 0;
        store.setSaveListener([&] { ++handed; });
        store.setInt("MONEY", 7 + int(why));
        store.saveIfDirty(100.0);
        ASSERT_EQ(handed, 1);
        EXPECT_EQ(store.refusal(), SaveRefusal::None);

        store.saveRefused(why);
        EXPECT_EQ(store.refusal(), why);
        EXPECT_TRUE(store.dirty());
        store.saveIfDirty(101.0);
        EXPECT_EQ(handed, 1);
        store.saveIfDirty(103.5);
        EXPECT_EQ(handed, 2) << "tried again after the interval";
        EXPECT_EQ(store.refusal(), why) << "written is not landed";
        EXPECT_FALSE(store.dirty());

        store.saveLanded();
        EXPECT_EQ(store.refusal(), SaveRefusal::None);
        store.saveIfDirty(104.0);
        EXPECT_EQ(handed, 2);
        store.setSaveListener({});
    }
}

TEST_F(StoreFileTest, ValidEdgeFilesLoadWithoutComplaint) {
    struct Case {
        const char* name;
        std::string bytes;
        nlohmann::json expected;
    };
    const std::vector<Case> cases = {
        {"empty object", "{}", nlohmann::json::object()},
        {"blank around", " \n\t{ \"A\" : 1 }\n\n", {{"A", 1}}},
        {"int32 limits", R"({"lo":-2147483648,"hi":2147483647})", {{"lo", INT_MIN}, {"hi", INT_MAX}}},
        {"negative zero int", R"({"z":-0})", {{"z", 0}}},
        {"repeated key, last wins", R"({"A":1,"A":"two"})", {{"A", "two"}}},
        {"escapes", R"({"s":"\u0416\n\"x\""})", {{"s", "Ж\n\"x\""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file(), c.bytes);
        logLines.clear();
        store.open(file());
        EXPECT_EQ(store.toJson(), c.expected);
        EXPECT_TRUE(logLines.empty());
        EXPECT_TRUE(damagedFiles(dir.path()).empty());
    }
}

TEST_F(StoreFileTest, DamagedFilesAreSetAsideLoggedOnceAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"only blanks", "  \n "},
        {"truncated", R"({"LEVEL": 3, "MONEY)"},
        {"truncated after value", R"({"LEVEL": 3)"},
        {"not json", "LEVEL=3"},
        {"array", "[1, 2, 3]"},
        {"bare number", "5"},
        {"bare string", "\"LEVEL\""},
        {"null", "null"},
        {"trailing garbage", R"({"A":1} x)"},
        {"two objects", "{}{}"},
        {"invalid utf-8", std::string("{\"A\":\"\xff\xfe\"}")},
        {"nul byte", std::string("{\"A\":1\0}", 8)},
        {"comment", "{\"A\":1 /* c */}"},
        {"single quotes", "{'A':1}"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
        {"a bad value in a truncated file", R"({"A":1.5, "LEVEL": 3)"},
        {"huge", "{\"A\":\"" + std::string(Store::kMaxFileBytes, 'x') + "\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& d : damagedFiles(dir.path())) fs::remove(d);
        writeFile(file(), c.bytes);
        logLines.clear();
        store.setInt("BEFORE", 1);

        store.open(file());

        EXPECT_TRUE(store.keys().empty());
        EXPECT_FALSE(store.dirty());
        EXPECT_EQ(logLines.size(), 1u);
        EXPECT_FALSE(fs::exists(file())) << "the damaged file is moved, not left in place";
        const auto aside = damagedFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::file_size(aside[0]), c.bytes.size()) << "kept byte for byte";
        if (!logLines.empty()) {
            EXPECT_NE(logLines[0].find(aside[0].filename().string()), std::string::npos)
                << "the log line names where the file went: " << logLines[0];
        }

        // The game carries on and its next save is a good file.
        store.setInt("LEVEL", 1);
        store.flush();
        Store check;
        check.setLogger([](const std::string&) { ADD_FAILURE() << "fresh save did not load"; });
        check.open(file());
        EXPECT_EQ(check.getInt("LEVEL"), 1);
    }
}

// A value the store cannot hold falls back for its key alone: the other keys load, the file is
// copied aside once (byte for byte) and the next save writes the readable keys back.
TEST_F(StoreFileTest, ABadValueFallsBackForItsKeyAloneAndTheFileIsCopiedAsideOnce) {
    const std::string deep = [] {
        std::string s;
        for (int i = 0; i < 50000; ++i) s += "{\"a\":";
        return s + "1" + std::string(50000, '}');
    }();
    struct Case {
        const char* name;
        std::string bytes;
        json loads;
    };
    const std::vector<Case> cases = {
        {"coins past the int range", R"({"LEVEL": 3, "MONEY": 2147483648, "RECORD": 900})", {{"LEVEL", 3}, {"RECORD", 900}}},
        {"level below the int range", R"({"LEVEL": -2147483649, "MONEY": 5})", {{"MONEY", 5}}},
        {"beyond 64 bits", R"({"A": 184467440737095516160, "B": "b"})", {{"B", "b"}}},
        {"fraction", R"({"A": 1.5, "B": 2})", {{"B", 2}}},
        {"exponent", R"({"A": 1e3, "B": 2})", {{"B", 2}}},
        {"true, false and null", R"({"A": true, "B": false, "C": null, "D": 4})", {{"D", 4}}},
        {"a list", R"({"A": [1, {"x": 2}, [3]], "B": 2})", {{"B", 2}}},
        {"an object", R"({"A": {"B": 1}, "C": "c"})", {{"C", "c"}}},
        {"only bad values", R"({"A": {"B": 1}})", json::object()},
        {"deep nesting under a key", "{\"z\": 1, \"deep\": " + deep + "}", {{"z", 1}}},
        {"a good value repeated by a bad one", R"({"A": 1, "A": 1.5, "B": 2})", {{"B", 2}}},
        {"a bad value repeated by a good one", R"({"A": 1.5, "A": 7})", {{"A", 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& d : damagedFiles(dir.path())) fs::remove(d);
        writeFile(file(), c.bytes);
        logLines.clear();

        store.open(file());

        EXPECT_EQ(store.toJson(), c.loads);
        EXPECT_EQ(logLines.size(), 1u);
        const auto aside = damagedFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), c.bytes) << "kept byte for byte";
        if (!logLines.empty()) {
            EXPECT_NE(logLines[0].find(aside[0].filename().string()), std::string::npos) << logLines[0];
        }
        EXPECT_EQ(readFile(file()), c.bytes) << "the file stays until the next save";
        EXPECT_TRUE(store.dirty());

        store.saveIfDirty();
        std::string why;
        EXPECT_TRUE(Store::readable(file(), &why)) << why;
        logLines.clear();
        store.open(file());
        EXPECT_EQ(store.toJson(), c.loads);
        EXPECT_TRUE(logLines.empty()) << "copied aside once";
        EXPECT_EQ(damagedFiles(dir.path()).size(), 1u);
    }
}

TEST_F(StoreFileTest, RepeatedDamageGetsDistinctNames) {
    for (int i = 0; i < 3; ++i) {
        writeFile(file(), "garbage " + std::to_string(i));
        store.open(file());
    }
    EXPECT_EQ(damagedFiles(dir.path()).size(), 3u);
    EXPECT_EQ(logLines.size(), 3u);
}

TEST_F(StoreFileTest, ADirectoryInPlaceOfTheFileIsSetAside) {
    fs::create_directories(file() / "inner");
    store.open(file());
    EXPECT_TRUE(store.keys().empty());
    EXPECT_EQ(logLines.size(), 1u);
    store.setInt("LEVEL", 2);
    store.flush();
    Store check;
    check.open(file());
    EXPECT_EQ(check.getInt("LEVEL"), 2);
}

}  // namespace

namespace {

// What the soak asks of every save: the saved file reads back, and it is told of each save.
TEST_F(StoreFileTest, EverySaveIsAnnouncedAndReadsBackWhereDamageDoesNot) {
    store.open(file());
    int saves = 0;
    store.setSaveListener([&] { ++saves; });
    store.setInt("MONEY", 12);
    store.saveIfDirty();
    store.saveIfDirty();  // nothing changed: no save
    store.setString("LANG", "DE");
    store.flush();
    EXPECT_EQ(saves, 2);
    std::string why;
    EXPECT_TRUE(Store::readable(file(), &why)) << why;

    for (const char* damaged : {"", "[1]", "{\"MONEY\": 12"}) {
        writeFile(file(), damaged);
        why.clear();
        EXPECT_FALSE(Store::readable(file(), &why)) << damaged;
        EXPECT_EQ(why, "is not a valid player-state file") << damaged;
    }
    // A save never holds a value that would fall back.
    for (const char* partly : {"{\"MONEY\": 1.5}", "{\"a\": {\"b\": 1}}"}) {
        writeFile(file(), partly);
        why.clear();
        EXPECT_FALSE(Store::readable(file(), &why)) << partly;
        EXPECT_NE(why.find("no integer or text"), std::string::npos) << why;
    }
    EXPECT_FALSE(Store::readable(dir.path() / "missing.json", &why));
    EXPECT_NE(why.find("cannot be sized"), std::string::npos) << why;
}

}  // namespace
