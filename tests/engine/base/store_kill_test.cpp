// A writer killed at any moment must leave a player-state file that loads and holds one
// complete round of values: the old one or the new one, never a mixture.

#include "engine/base/store.h"

#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using engine::Store;

constexpr int kIntKeys = 24;
constexpr int kTextKeys = 8;

std::string intKey(int i) { return "int" + std::to_string(i); }
std::string textKey(int i) { return "text" + std::to_string(i); }
// Long values make each save take long enough for kills to land inside it.
std::string textFor(int round, int i) {
    std::string text(1500, static_cast<char>('a' + (round + i) % 26));
    text += '#';
    text += std::to_string(round);
    return text;
}

void writeRound(Store& s, int round) {
    for (int i = 0; i < kIntKeys; ++i) s.setInt(intKey(i), round);
    for (int i = 0; i < kTextKeys; ++i) s.setString(textKey(i), textFor(round, i));
    s.setInt("round", round);
    s.flush();
}

// Runs in the forked child: never returns, leaves only through _exit or the kill.
[[noreturn]] void writerChild(const fs::path& file, int readyFd) {
    Store s;
    s.setLogger([](const std::string&) { _exit(3); });  // a set-aside or a failed save
    s.open(file);
    int round = s.getInt("round");
    const char ready = 'r';
    if (::write(readyFd, &ready, 1) != 1) _exit(4);
    for (;;) writeRound(s, ++round);
}

// Every key belongs to one round; returns that round, or -1 with a failure recorded.
int checkConsistent(const Store& s) {
    if (!s.has("round")) {
        ADD_FAILURE() << "round key missing";
        return -1;
    }
    const int round = s.getInt("round");
    for (int i = 0; i < kIntKeys; ++i) {
        if (s.getInt(intKey(i)) != round) {
            ADD_FAILURE() << intKey(i) << " = " << s.getInt(intKey(i)) << " in round " << round;
            return -1;
        }
    }
    for (int i = 0; i < kTextKeys; ++i) {
        if (s.getString(textKey(i)) != textFor(round, i)) {
            ADD_FAILURE() << textKey(i) << " does not belong to round " << round;
            return -1;
        }
    }
    if (s.keys().size() != static_cast<std::size_t>(kIntKeys + kTextKeys + 1)) {
        ADD_FAILURE() << "unexpected key count " << s.keys().size();
        return -1;
    }
    return round;
}

TEST(StoreKill, WriterKilledAtRandomMomentsLeavesACompleteRound) {
    std::string pattern = (fs::temp_directory_path() / "qv-store-kill-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path file = dir / "player-state.json";
    {
        Store seed;
        seed.open(file);
        writeRound(seed, 0);
    }

    std::mt19937 rng(20240601u);
    std::uniform_int_distribution<int> delayMicros(0, 3000);
    int lastRound = 0;
    int roundsWritten = 0;
    constexpr int kKills = 300;

    for (int kill = 0; kill < kKills && !::testing::Test::HasFailure(); ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            writerChild(file, fds[1]);
        }
        ::close(fds[1]);

        // Wait until the child has loaded the store and is about to write.
        pollfd p{fds[0], POLLIN, 0};
        char ready = 0;
        const bool started = ::poll(&p, 1, 10000) == 1 && ::read(fds[0], &ready, 1) == 1;
        ::close(fds[0]);

        if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(started) << "writer did not start (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended on its own (exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
            << "): it saw a damaged file or a save failed";

        Store check;
        int logged = 0;
        check.setLogger([&logged](const std::string&) { ++logged; });
        check.open(file);
        ASSERT_EQ(logged, 0) << "file damaged after kill " << kill;
        const int round = checkConsistent(check);
        ASSERT_GE(round, lastRound) << "a later load went back in time after kill " << kill;
        roundsWritten += round - lastRound;
        lastRound = round;
    }

    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
    }
    RecordProperty("rounds_written", roundsWritten);
    fs::remove_all(dir, ec);
}

}  // namespace
