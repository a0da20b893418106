// Clip lengths from the recipe alone must match the synthesised clips exactly: the game's idea
// of a playing sound follows them while the clips are still being made.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/synth.h"
#include "engine/platform/mixer_audio_sink.h"

namespace {

std::string bookPath() { return std::string(QV_ASSET_DIR) + "/sounds/recipes.json"; }

TEST(RecipeSeconds, MatchEveryShippedClip) {
    std::ifstream in(bookPath());
    ASSERT_TRUE(in);
    nlohmann::json book = nlohmann::json::parse(in);
    for (auto it = book.begin(); it != book.end(); ++it) {
        engine::Clip clip = engine::synthesize(it.value(), it.key());
        EXPECT_EQ(engine::recipeSeconds(it.value(), it.key()), clip.seconds()) << it.key();
    }
}

TEST(RecipeSeconds, BeatsAndOddLengthsRoundLikeTheClip) {
    const char* recipes[] = {
        R"({"length": 0.0123457, "layers": [{"wave": "sine", "freq": 440}]})",
        R"({"length": 3, "bpm": 97, "loop": true, "layers": [{"wave": "square", "notes": [["C4", 0, 1]]}]})",
    };
    for (const char* text : recipes) {
        nlohmann::json r = nlohmann::json::parse(text);
        EXPECT_EQ(engine::recipeSeconds(r, "t"), engine::synthesize(r, "t").seconds()) << text;
    }
    EXPECT_THROW(engine::recipeSeconds(nlohmann::json::parse(R"({"layers": []})"), "bad"), std::runtime_error);
}

TEST(MixerAudioSink, KnowsEveryLengthAtOnceAndPlaysLoopsBeforeTheClipsAreReady) {
    engine::MixerAudioSink sink(bookPath(), true);
    std::ifstream in(bookPath());
    nlohmann::json book = nlohmann::json::parse(in);
    ASSERT_FALSE(book.empty());
    std::string loop;
    for (auto it = book.begin(); it != book.end(); ++it) {
        EXPECT_TRUE(sink.hasClip(it.key()));
        EXPECT_GT(sink.clipSeconds(it.key()), 0.0);
        if (it.value().value("loop", false)) loop = it.key();
    }
    if (!loop.empty()) {
        // Whether or not the clip is ready, a loop gets a voice that can be paused and stopped.
        int v = sink.play(loop, 0.5f, true);
        EXPECT_GE(v, 0);
        sink.pause(v);
        sink.resume(v);
        ASSERT_TRUE(sink.waitForClips());
        sink.pump();
        sink.stop(v);
    }
    ASSERT_TRUE(sink.waitForClips());
    EXPECT_TRUE(sink.clipsReady());
    EXPECT_GE(sink.play(book.begin().key(), 1.0f, false), 0);
}

}  // namespace
