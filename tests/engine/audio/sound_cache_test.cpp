// The sounds are made only where they can be heard, and kept: a made clip is stored in the cache
// folder under a hash of its recipe and read back on the next start; a damaged or foreign file is
// ignored and the clip made again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "engine/audio/synth.h"
#include "engine/platform/mixer_audio_sink.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using engine::MixerAudioSink;

std::string bookPath() { return std::string(QV_ASSET_DIR) + "/sounds/recipes.json"; }

TEST(SoundCache, MadeClipsAreKeptAndReadBackAndABadFileIsMadeAgain) {
    const fs::path dir = qvtest::makeTempDir("qv-sounds");
    std::ifstream in(bookPath());
    const nlohmann::json book = nlohmann::json::parse(in);
    const std::string name = book.begin().key();
    {
        MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::Dummy, dir.string()});
        ASSERT_TRUE(sink.waitForClips());
    }
    int files = 0;
    fs::path kept;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++files;
        if (e.path().filename().string().rfind(name + "-", 0) == 0) kept = e.path();
    }
    EXPECT_EQ(files, int(book.size())) << "one file a recipe";
    ASSERT_FALSE(kept.empty());

    // A kept file is what the next start uses: it is read, not made and written again.
    const engine::Clip made = engine::synthesize(book.begin().value(), name);
    const auto inode = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode(kept);
    {
        MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::Dummy, dir.string()});
        ASSERT_TRUE(sink.waitForClips());
        ASSERT_NE(sink.clip(name), nullptr);
        EXPECT_EQ(sink.clip(name)->samples, made.samples);
    }
    EXPECT_EQ(inode(kept), first) << "an intact kept clip is read as it is";
    std::string bytes;
    {
        std::ifstream f(kept, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    ASSERT_GT(bytes.size(), 16u);
    // A changed sample does not prove itself: the clip is made again and kept anew.
    std::string changed = bytes;
    changed[bytes.size() - 2] = char(changed[bytes.size() - 2] ^ 0x55);  // the last sample
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << changed;
    {
        MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::Dummy, dir.string()});
        ASSERT_TRUE(sink.waitForClips());
        ASSERT_NE(sink.clip(name), nullptr);
        EXPECT_EQ(sink.clip(name)->samples, made.samples);
    }
    {
        std::ifstream f(kept, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), bytes) << "kept again as it was made";
    }
    // Cut short, the file is not a clip: the sound is made again.
    std::ofstream(kept, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    {
        MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::Dummy, dir.string()});
        ASSERT_TRUE(sink.waitForClips());
        ASSERT_NE(sink.clip(name), nullptr);
        EXPECT_EQ(sink.clip(name)->samples, made.samples);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(SoundCache, NothingIsMadeWhereNothingCanBeHeard) {
    const fs::path dir = qvtest::makeTempDir("qv-sounds-none");
    MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::None, dir.string()});
    std::ifstream in(bookPath());
    const nlohmann::json book = nlohmann::json::parse(in);
    std::string loop;
    for (auto it = book.begin(); it != book.end(); ++it) {
        EXPECT_GT(sink.clipSeconds(it.key()), 0.0);  // the lengths all the same
        if (it.value().value("loop", false)) loop = it.key();
    }
    ASSERT_FALSE(loop.empty());
    const int voice = sink.play(loop, 1.0f, true);
    EXPECT_GE(voice, 0);  // a loop has its voice, to pause and stop
    EXPECT_LT(sink.play(book.begin().key(), 1.0f, false), 0);
    for (int i = 0; i < 3; ++i) sink.pump();
    sink.stop(voice);
    EXPECT_FALSE(sink.clipsReady());
    EXPECT_EQ(sink.clip(loop), nullptr);
    EXPECT_TRUE(fs::is_empty(dir));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
