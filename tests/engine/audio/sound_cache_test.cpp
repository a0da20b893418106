// The sounds are made only where they can be heard, and kept: a made clip is stored in the cache
// folder under a hash of its recipe and read back on the next start; a damaged or foreign file is
// ignored and the clip made again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "engine/audio/synth.h"
#include "engine/platform/mixer_audio_sink.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using engine::MixerAudioSink;

std::string bookPath() { return std::string(QV_ASSET_DIR) + "/sounds/recipes.json"; }

// Four sinks run one after another over the same folder: the first fills it, the second must read
// it as it is, the third meets a changed sample and the fourth a file cut in half. Each sink has
// its own block, so it is destroyed before the files are looked at or changed.
TEST(SoundCache, MadeClipsAreKeptAndReadBackAndABadFileIsMadeAgain) {
    const fs::path dir = qvtest::makeTempDir("qv-sounds");
    std::ifstream in(bookPath());
    const nlohmann::json book = nlohmann::json::parse(in);
    // nlohmann::json keeps object keys sorted, so begin() is the alphabetically first recipe and
    // stays the same one through the test.
    const std::string name = book.begin().key();
    {
        MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::Dummy, dir.string()});
        ASSERT_TRUE(sink.waitForClips());
    }
    int files = 0;
    fs::path kept;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++files;
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // dash keeps "salutsound1" from matching a file of a longer name such as "salutsound10".
        if (e.path().filename().string().rfind(name + "-", 0) == 0) kept = e.path();
    }
    // An equal count also shows that no temporary file is left beside the kept clips.
    EXPECT_EQ(files, int(book.size())) << "one file a recipe";
    ASSERT_FALSE(kept.empty());

    // A kept file is what the next start uses: it is read, not made and written again.
    const engine::Clip made = engine::synthesize(book.begin().value(), name);
    // Gives the number that identifies the file behind a path, or 0 when stat fails. A new file
    // renamed over the old one would have another number, even with the same bytes in it.
    const auto inode = [](const fs::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode(kept);
    {
        MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::Dummy, dir.string()});
        ASSERT_TRUE(sink.waitForClips());
        // ASSERT, not EXPECT: the next line dereferences the pointer, so a null one has to end the
        // test here.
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
    // XOR with a nonzero value changes the byte whatever it was: 0x00 becomes 0x55. The length
    // stays the same, so only a check of the content can notice it.
    changed[bytes.size() - 2] = char(changed[bytes.size() - 2] ^ 0x55);  // the last sample
    // The temporary stream is flushed and closed at the end of this statement, so the next sink
    // sees the whole file.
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

// With Output::None the sink still answers for lengths and gives a loop a voice, but it refuses a
// one-shot with a negative id, makes no clip and leaves the folder empty.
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
    // The false loop argument makes the difference here: a sound that nobody hears and that does
    // not repeat needs no voice.
    EXPECT_LT(sink.play(book.begin().key(), 1.0f, false), 0);
    // Pumping gives the sink its chance to do work in later steps, so the checks below cover more
    // than the moment after construction.
    for (int i = 0; i < 3; ++i) sink.pump();
    sink.stop(voice);
    EXPECT_FALSE(sink.clipsReady());
    EXPECT_EQ(sink.clip(loop), nullptr);
    EXPECT_TRUE(fs::is_empty(dir));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// Reads a whole file unchanged. One that cannot be opened gives an empty string, which then
// differs from the bytes of a kept clip.
std::string bytesOf(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Where a kept clip's sample rate sits: after the magic, the key's length and the key.
std::size_t rateAt(const std::string& bytes) {
    // The length is copied out with memcpy because the characters need not be aligned for a 32-bit
    // read. A key of 20 bytes puts the rate at 8 + 4 + 20 = 32. The string must hold at least the
    // first 12 bytes.
    std::uint32_t n = 0;
    std::memcpy(&n, bytes.data() + 8, 4);
    return 8 + 4 + n;
}

// Kept clips under attack: whatever is done to a file, the clip played is the one its recipe
// makes, the file is made again as it was, and every later clip is made too.
TEST(SoundCache, EveryDamagedClipIsMadeAgain) {
    const fs::path dir = qvtest::makeTempDir("qv-sound-attacks");
    std::ifstream in(bookPath());
    const nlohmann::json book = nlohmann::json::parse(in);
    std::map<std::string, engine::Clip> made;
    // The reference clips come straight from the synthesiser and never pass through the folder, so
    // a wrong file cannot spoil what it is compared with.
    for (auto it = book.begin(); it != book.end(); ++it) made[it.key()] = engine::synthesize(it.value(), it.key());
    {
        MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::Dummy, dir.string()});
        ASSERT_TRUE(sink.waitForClips());
    }
    // These bytes restore the folder before each case and are the measure afterwards. The cases
    // change copies of them, never the map itself.
    std::map<std::string, std::string> clean;  // file name -> bytes
    std::map<std::string, std::string> clipOf;  // file name -> clip name
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string file = e.path().filename().string();
        clean[file] = bytesOf(e.path());
        for (auto& [name, clip] : made)
            if (file.rfind(name + "-", 0) == 0 && file.size() == name.size() + 1 + 16 + 5) clipOf[file] = name;
    }
    ASSERT_EQ(clipOf.size(), made.size());
    // The files of the book's first clip and of two clips of one length (for the swap).
    const std::string first = [&] {
        for (auto& [f, n] : clipOf)
            if (n == book.begin().key()) return f;
        return std::string();
    }();
    // Comparing names with f1 < f2 keeps a file from being paired with itself, and a.empty() keeps
    // the first pair found.
    std::string a, b;
    for (auto& [f1, n1] : clipOf)
        for (auto& [f2, n2] : clipOf)
            if (f1 < f2 && clean[f1].size() == clean[f2].size() && a.empty()) {
                a = f1;
                b = f2;
            }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(a.empty()) << "two clips of one length";
    // It lies beside the folder, not in it, so clearing the folder between cases does not remove
    // it.
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside.clip");

    struct Case {
        const char* what;
        // Damages the restored folder and returns the names of the files that must be made again.
        std::function<std::vector<std::string>()> attack;
    };
    const Case cases[] = {
        {"a changed sample rate",
         [&] {
             std::string bytes = clean[first];
             const std::uint32_t rate = 22050;
             std::memcpy(bytes.data() + rateAt(bytes), &rate, 4);
             std::ofstream(dir / first, std::ios::binary | std::ios::trunc) << bytes;
             return std::vector<std::string>{first};
         }},
        {"half the sample count, the body cut to it",
         [&] {
             std::string bytes = clean[first];
             std::uint32_t count = 0;
             std::memcpy(&count, bytes.data() + rateAt(bytes) + 4, 4);
             count /= 2;
             std::memcpy(bytes.data() + rateAt(bytes) + 4, &count, 4);
             // The samples begin 16 bytes after the rate and take two bytes each, so a count cut
             // from 1000 to 500 leaves a body of 1000 bytes. Count and file length agree again,
             // and the length alone gives nothing away.
             bytes.resize(rateAt(bytes) + 16 + count * 2);
             std::ofstream(dir / first, std::ios::binary | std::ios::trunc) << bytes;
             return std::vector<std::string>{first};
         }},
        {"noise in the body",
         [&] {
             std::string bytes = clean[first];
             // Each byte touched really changes: the difference between b * 7 + 3 and b is 6b + 3,
             // which is odd and so never a multiple of 256.
             for (std::size_t i = rateAt(bytes) + 16; i < bytes.size(); i += 37) bytes[i] = char(bytes[i] * 7 + 3);
             std::ofstream(dir / first, std::ios::binary | std::ios::trunc) << bytes;
             return std::vector<std::string>{first};
         }},
        {"two clips of one length swapped",
         [&] {
             // Both files stay whole in themselves; only the name each one lies under no longer
             // belongs to its content.
             std::ofstream(dir / a, std::ios::binary | std::ios::trunc) << clean[b];
             std::ofstream(dir / b, std::ios::binary | std::ios::trunc) << clean[a];
             return std::vector<std::string>{a, b};
         }},
        {"the bodies of two clips of one length swapped, their headers kept",
         [&] {
             // The two offsets are worked out separately because the keys in the headers may
             // differ in length.
             const std::size_t at = rateAt(clean[a]) + 16, bt = rateAt(clean[b]) + 16;
             std::ofstream(dir / a, std::ios::binary | std::ios::trunc) << clean[a].substr(0, at) + clean[b].substr(bt);
             std::ofstream(dir / b, std::ios::binary | std::ios::trunc) << clean[b].substr(0, bt) + clean[a].substr(at);
             return std::vector<std::string>{a, b};
         }},
        {"a FIFO in place of the first clip",
         [&] {
             fs::remove(dir / first);
             // The old file has to go first, since mkfifo fails on an existing path. Opening a
             // FIFO for reading normally waits for a writer, so a sink that simply opened it would
             // hang.
             EXPECT_EQ(::mkfifo((dir / first).c_str(), 0644), 0);
             return std::vector<std::string>{first};
         }},
        {"a link to a file outside the folder",
         [&] {
             // The linked file holds the right bytes, so comparing content is not enough to tell
             // this case from an intact clip.
             std::ofstream(outside, std::ios::binary | std::ios::trunc) << clean[first];
             fs::remove(dir / first);
             fs::create_symlink(outside, dir / first);
             return std::vector<std::string>{first};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        // remove_all takes away a link itself and not its target, and it removes a FIFO like any
        // other entry, so each case starts from an empty folder.
        for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path(), ec);
        for (auto& [f, bytes] : clean) std::ofstream(dir / f, std::ios::binary) << bytes;
        const std::vector<std::string> damaged = c.attack();
        {
            MixerAudioSink sink(bookPath(), {MixerAudioSink::Output::Dummy, dir.string()});
            ASSERT_TRUE(sink.waitForClips()) << "every clip is made";
            for (auto& [name, clip] : made) {
                ASSERT_NE(sink.clip(name), nullptr) << name;
                EXPECT_EQ(sink.clip(name)->sampleRate, clip.sampleRate) << name;
                EXPECT_TRUE(sink.clip(name)->samples == clip.samples) << name << " plays what its recipe makes";
            }
        }
        for (const std::string& f : damaged) {
            // symlink_status looks at the entry itself. Plain status would follow a link and
            // report its target as a regular file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / f))) << f << " is a file again";
            // Comparing inside EXPECT_TRUE keeps the binary content of a whole clip out of the
            // failure message.
            EXPECT_TRUE(bytesOf(dir / f) == clean[f]) << f << " was made again";
        }
        if (fs::exists(outside)) {
            EXPECT_TRUE(bytesOf(outside) == clean[first]) << "the file outside is untouched";
            fs::remove(outside);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
