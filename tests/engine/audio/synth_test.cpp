#include "engine/audio/audio_output.h"
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include "engine/runtime/runtime.h"

namespace {

using engine::Clip;
using nlohmann::json;

std::string assetDir() { return engine::defaultAssetDir(); }

json loadBook() {
    const std::string path = assetDir() + "/sounds/recipes.json";
    std::ifstream in(path);
    // Without this check a missing book would show up only as a JSON parse error on empty input,
    // with no path in it.
    if (!in) throw std::runtime_error("cannot open " + path);
    return json::parse(in);
}

// The largest positive 16-bit sample. A sample of -32768 therefore measures slightly above 1.
constexpr double kFull = 32767.0;

// Level over [from, to) in seconds, as a fraction of full scale; a full-scale sine gives about
// 0.707. Both ends are cut to the clip, so the default end simply means "to the last sample", and
// an empty range gives 0. The start must not be negative, because it is cast to an unsigned index.
double rms(const Clip& c, double from = 0, double to = 1e9) {
    const std::size_t a = std::min(c.samples.size(), static_cast<std::size_t>(from * c.sampleRate));
    const std::size_t b = std::min(c.samples.size(), static_cast<std::size_t>(to * c.sampleRate));
    if (b <= a) return 0;
    double sum = 0;
    // Summed as double, since two squares of -32768 already overflow an int.
    for (std::size_t i = a; i < b; ++i) sum += double(c.samples[i]) * c.samples[i];
    return std::sqrt(sum / double(b - a)) / kFull;
}

// Takes the louder of the two signs and gives 0 for an empty clip. Samples are widened to int
// because 32768, the size of the lowest one, does not fit in 16 bits.
double peak(const Clip& c) {
    int top = 0;
    for (int16_t s : c.samples) top = std::max(top, std::abs(int(s)));
    return top / kFull;
}

// Zero crossings per second over [from, to): twice the pitch of a plain tone.
double crossingsPerSecond(const Clip& c, double from, double to) {
    const std::size_t a = static_cast<std::size_t>(from * c.sampleRate);
    const std::size_t b = std::min(c.samples.size(), static_cast<std::size_t>(to * c.sampleRate));
    int count = 0;
    // A zero counts as positive, so touching zero from above is no crossing. A 440 Hz tone crosses
    // about 704 times in 0.8 s, which is 880 a second, and callers halve that. The window must
    // begin before the clip ends, or the division below has no length to divide by.
    for (std::size_t i = a + 1; i < b; ++i) count += (c.samples[i - 1] < 0) != (c.samples[i] < 0);
    return count / (double(b - a) / c.sampleRate);
}

// ---------------------------------------------------------------------------------------------
// The shipped recipe book

class RecipeBook : public ::testing::Test {
protected:
    // Runs once for the whole suite, because synthesising the book again for each test would
    // repeat all the work. The tests share the result and must leave it unchanged.
    static void SetUpTestSuite() {
        book = new json(loadBook());
        clips = new std::map<std::string, Clip>();
        // c.name is read to find the map entry before the assignment moves the clip away.
        for (Clip& c : engine::synthesizeAll(*book)) (*clips)[c.name] = std::move(c);
    }
    static void TearDownTestSuite() {
        delete book;
        delete clips;
        book = nullptr;
        clips = nullptr;
    }
    // at() throws on an unknown name, where operator[] would quietly add an empty clip to the
    // shared map.
    static const Clip& clip(const std::string& name) { return clips->at(name); }
    static json* book;
    static std::map<std::string, Clip>* clips;
};
json* RecipeBook::book = nullptr;
std::map<std::string, Clip>* RecipeBook::clips = nullptr;

// The allowed range of seconds includes both bounds, and loop has to equal the recipe's own flag,
// which counts as false when absent.
struct Expect {
    const char* name;
    double minSeconds, maxSeconds;
    bool loop;
};

// What each sound of the game must be like in length: clicks short, music 8-16 s loops, ...
const Expect kExpected[] = {
    {"clicksound", 0.03, 0.2, false},     {"clickgemssound", 0.05, 0.25, false},
    {"gemsound", 0.1, 0.4, false},        {"roketsound", 0.5, 1.5, false},
    {"stenasound", 0.15, 0.5, false},     {"stenabreak", 0.2, 1.0, false},
    {"salutsound0", 0.5, 2.0, false},     {"salutsound1", 0.5, 2.0, false},
    {"salutsound2", 0.5, 2.0, false},     {"salutsound3", 0.5, 2.0, false},
    {"salutsound4", 0.5, 2.0, false},     {"hammerboomsound", 0.2, 1.0, false},
    {"gbjsound", 0.3, 1.5, false},        {"sixgemssound", 0.3, 1.5, false},
    {"carilionbsound", 1.5, 3.0, false},  {"oceanicsound", 0.8, 3.0, false},
    {"gameoversound", 1.0, 3.0, false},   {"clickbonus", 0.05, 0.3, false},
    {"coin3sound", 0.2, 1.0, false},      {"brakesound", 0.1, 0.6, false},
    {"whoosh", 0.15, 0.8, false},         {"fongamemusic", 8.0, 16.0, true},
    {"fonmusichoume", 8.0, 16.0, true},   {"rockethitsound", 0.05, 0.3, false},
};

// Comparing whole sets catches both a sound missing from the book and one added to it without a
// row in the table.
TEST_F(RecipeBook, HoldsExactlyTheGamesSounds) {
    std::set<std::string> expected, present;
    for (const Expect& e : kExpected) expected.insert(e.name);
    for (auto it = book->begin(); it != book->end(); ++it) present.insert(it.key());
    EXPECT_EQ(present, expected);
}

TEST_F(RecipeBook, EverySoundHasItsLengthAndLevel) {
    for (const Expect& e : kExpected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(clips->count(e.name));
        const Clip& c = clip(e.name);
        const json& r = book->at(e.name);
        // With a bpm the recipe counts in beats, so 120 bpm makes a beat 0.5 s and a length of 8
        // lasts 4 s. Without one the length is already in seconds.
        const double beat = r.contains("bpm") ? 60.0 / r["bpm"].get<double>() : 1.0;
        EXPECT_NEAR(c.seconds(), r["length"].get<double>() * beat, 1.0 / c.sampleRate);
        EXPECT_GE(c.seconds(), e.minSeconds);
        EXPECT_LE(c.seconds(), e.maxSeconds);
        EXPECT_EQ(r.value("loop", false), e.loop);
        EXPECT_EQ(c.sampleRate, 44100);
        // A mix that reached the clamp would measure 1.0. The RMS check further down covers the
        // opposite case, a lone spike that has a fine peak over near silence.
        EXPECT_LT(peak(c), 0.99) << "clips";
        EXPECT_GT(peak(c), 0.3) << "too quiet";
        EXPECT_GT(rms(c), 0.02) << "next to silent";
    }
}

TEST_F(RecipeBook, OneShotsStartAndEndWithoutAClick) {
    for (const Expect& e : kExpected) {
        if (e.loop) continue;
        SCOPED_TRACE(e.name);
        const Clip& c = clip(e.name);
        EXPECT_LT(std::abs(c.samples.front()) / kFull, 0.02);
        EXPECT_LT(std::abs(c.samples.back()) / kFull, 0.02);
        // The last 10 ms are 441 samples. A sound cut off while loud could still end on a sample
        // near zero and pass the check above, but not this one.
        EXPECT_LT(rms(c, c.seconds() - 0.01), 0.05) << "still loud when it ends";
    }
}

TEST_F(RecipeBook, MusicLoopsJoinSeamlessly) {
    for (const Expect& e : kExpected) {
        if (!e.loop) continue;
        SCOPED_TRACE(e.name);
        const Clip& c = clip(e.name);
        // The jump from the last sample to the first is no bigger than the steps inside.
        std::vector<int> steps;
        for (std::size_t i = 1; i < c.samples.size(); ++i) steps.push_back(std::abs(c.samples[i] - c.samples[i - 1]));
        // Puts the value at the 99.9% position where full sorting would put it. For an 8 s loop
        // that leaves the 352 largest steps above the bound, so a few sharp onsets do not loosen
        // it. The multiplication has to come before the division, since 999 / 1000 is 0 in
        // integers.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 999 / 1000, steps.end());
        const int p999 = steps[steps.size() * 999 / 1000];
        EXPECT_LE(std::abs(c.samples.back() - c.samples.front()), p999);
        // No gap of silence at either end of the loop.
        const double whole = rms(c);
        // Each end is compared with the loop's own level, so the check holds for quiet and loud
        // music alike.
        EXPECT_GT(rms(c, 0, 0.5), 0.3 * whole);
        EXPECT_GT(rms(c, c.seconds() - 0.5), 0.3 * whole);
    }
}

TEST_F(RecipeBook, CoinDingIsHighAndWallThudIsLow) {
    EXPECT_GT(crossingsPerSecond(clip("gemsound"), 0.0, 0.2) / 2, 800.0);
    EXPECT_LT(crossingsPerSecond(clip("stenasound"), 0.0, 0.15) / 2, 250.0);
}

TEST_F(RecipeBook, SynthesisIsDeterministic) {
    // The fixture's clips were made together with the rest of the book, so a result that depended
    // on the sounds made before it would differ here.
    for (const char* name : {"salutsound3", "fongamemusic", "stenabreak"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(engine::synthesize(book->at(name), name).samples, clip(name).samples);
    }
}

// Made a piece at a time (between a page's frames), every sound is the same to the sample,
// whether the pieces are one note, a few or the whole clip; and no piece runs on far past its share.
TEST_F(RecipeBook, SoundsMadeInStepsAreTheSameToTheSample) {
    for (auto it = book->begin(); it != book->end(); ++it) {
        SCOPED_TRACE(it.key());
        // The shares run from the smallest piece to one far beyond the size of a clip, so both
        // many short steps and a single long one are tried.
        for (std::size_t share : {std::size_t(1), std::size_t(4410), std::size_t(1) << 40}) {
            SCOPED_TRACE(share);
            // step() returns true while work is left, and take() is called only once it has
            // returned false.
            engine::ClipSynthesis making(it.value(), it.key());
            int steps = 0;
            while (making.step(share)) ++steps;
            const Clip made = making.take();
            EXPECT_EQ(made.samples, clip(it.key()).samples);
            EXPECT_EQ(made.sampleRate, clip(it.key()).sampleRate);
            // Only calls that returned true are counted, so one step here means at least two
            // calls.
            if (share == 1) {
                EXPECT_GE(steps, 1) << "the notes, then the last pass, in steps of their own";
            }
        }
    }
    // The recipe has no layers, and the constructor itself must refuse it, before any step is
    // taken.
    EXPECT_THROW(engine::ClipSynthesis(json::parse(R"({"length": 1})"), "broken"), std::runtime_error);
}

TEST_F(RecipeBook, FireworkBangsDifferFromEachOther) {
    // Starting b at a + 1 compares each of the ten pairs once and no bang with itself.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            const Clip& x = clip("salutsound" + std::to_string(a));
            const Clip& y = clip("salutsound" + std::to_string(b));
            EXPECT_NE(x.samples, y.samples) << a << " and " << b;
        }
}

// ---------------------------------------------------------------------------------------------
// The recipe language

Clip make(const char* text) { return engine::synthesize(json::parse(text), "t"); }

TEST(Synth, SteadyToneHasItsPitchLengthAndPeak) {
    struct Case {
        const char* freq;
        double hz;
    };
    // The text is pasted into the recipe as raw JSON, so note names carry their own quotes and 440
    // stays a number. A#4 and Bb4 are two spellings of one pitch.
    for (const Case& k : {Case{"440", 440.0}, Case{"\"A4\"", 440.0}, Case{"\"C4\"", 261.63},
                          Case{"\"A#4\"", 466.16}, Case{"\"Bb4\"", 466.16}, Case{"\"E2\"", 82.41}}) {
        SCOPED_TRACE(k.freq);
        const std::string text = std::string(R"({"length": 1, "peak": 0.5, "layers": [{"wave": "sine", "freq": )") +
                                 k.freq + "}]}";
        const Clip c = make(text.c_str());
        EXPECT_EQ(c.samples.size(), 44100u);
        // One crossing more or less over 0.8 s shifts the result by about 0.6 Hz, hence the fixed
        // 1.5 beside the 1%. At 440 Hz the tolerance is 5.9, well under the 26 Hz to the next
        // semitone.
        EXPECT_NEAR(crossingsPerSecond(c, 0.1, 0.9) / 2, k.hz, k.hz * 0.01 + 1.5);
        EXPECT_NEAR(peak(c), 0.5, 0.002);
    }
}

TEST(Synth, EveryWaveSounds) {
    for (const char* wave : {"sine", "square", "triangle", "saw", "noise", "crackle"}) {
        SCOPED_TRACE(wave);
        const std::string text =
            std::string(R"({"length": 0.5, "layers": [{"wave": ")") + wave + R"(", "freq": 300, "gain": 0.5}]})";
        const std::string noFreq =
            std::string(R"({"length": 0.5, "layers": [{"wave": ")") + wave + R"(", "gain": 0.5}]})";
        const bool pitched = std::string(wave) != "noise" && std::string(wave) != "crackle";
        // Only crackle gets the recipe without a frequency. Noise is given one although it does
        // not count as pitched here.
        const Clip c = make(pitched || std::string(wave) == "noise" ? text.c_str() : noFreq.c_str());
        EXPECT_GT(rms(c), 0.01);
        EXPECT_LE(peak(c), 0.75);
    }
}

TEST(Synth, LoudMixesClampInsteadOfWrappingAround) {
    const Clip c = make(R"({"length": 0.2, "gain": 4, "layers": [{"wave": "sine", "freq": 100}]})");
    int atTop = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i) {
        // At a gain of 4 a 100 Hz sine moves by at most about 1,870 between samples, while
        // wrapping around would jump by about 65,000. The limit lies clearly between the two.
        EXPECT_LT(std::abs(c.samples[i] - c.samples[i - 1]), 20000) << "wrapped at " << i;
        atTop += c.samples[i] == 32767;
    }
    EXPECT_GT(atTop, 100);
}

TEST(Synth, BeatsScaleNotesAndLength) {
    const Clip c = make(R"({"length": 8, "bpm": 120, "layers": [
        {"wave": "sine", "notes": [[440, 4, 1]], "env": {"a": 0.001, "r": 0.001}}]})");
    // At 120 bpm a beat is 0.5 s: 8 beats last 4 s, and the note at beat 4 sounds from 2.0 to 2.5
    // s. The windows below stay off those edges, so the short attack and release do not disturb
    // them.
    EXPECT_NEAR(c.seconds(), 4.0, 1e-4);
    EXPECT_LT(rms(c, 0, 1.99), 1e-4);
    EXPECT_GT(rms(c, 2.05, 2.45), 0.3);
    EXPECT_LT(rms(c, 2.6, 4), 1e-4);
}

TEST(Synth, ChordsAndRepeatsPlaceEveryNote) {
    const Clip c = make(R"({"length": 2, "layers": [
        {"wave": "sine", "notes": [[["C5", "E5", "G5"], 0, 0.2]], "repeat": {"times": 3, "every": 0.5},
         "env": {"a": 0.001, "r": 0.01}, "gain": 0.25}]})");
    // The chord starts at 0, 0.5 and 1.0 s and lasts 0.2 s each time. These windows lie inside the
    // notes and the next ones in the gaps after them.
    for (double t : {0.0, 0.5, 1.0}) EXPECT_GT(rms(c, t + 0.02, t + 0.18), 0.1) << t;
    for (double t : {0.3, 0.8, 1.3, 1.7}) EXPECT_LT(rms(c, t, t + 0.15), 1e-4) << t;
    // three tones at once are louder than one
    const Clip one = make(R"({"length": 2, "layers": [{"wave": "sine", "notes": [["C5", 0, 0.2]], "env": {"a": 0.001}, "gain": 0.25}]})");
    // Tones of different pitch add in power, so three equal ones come to about 1.73 times the
    // level of one. The factor 1.3 leaves room for the envelopes.
    EXPECT_GT(rms(c, 0.02, 0.18), 1.3 * rms(one, 0.02, 0.18));
}

TEST(Synth, EnvelopeShapesTheNote) {
    const Clip c = make(R"({"length": 1, "layers": [
        {"wave": "sine", "freq": 440, "dur": 0.5, "env": {"a": 0.1, "d": 0.1, "s": 0.5, "r": 0.2}}]})");
    // The attack peaks at 0.1 s, the decay reaches half level at 0.2 s, the note holds to 0.5 s
    // and the release ends at 0.7 s. The three windows lie at the start of the rise, around the
    // peak and inside the hold.
    const double rise = rms(c, 0.0, 0.02), top = rms(c, 0.09, 0.11), hold = rms(c, 0.3, 0.45);
    EXPECT_LT(rise, 0.3 * top);
    EXPECT_NEAR(hold / top, 0.5, 0.05);
    EXPECT_LT(rms(c, 0.6, 0.7), hold);  // releasing
    EXPECT_LT(rms(c, 0.71, 1.0), 1e-4);  // released
}

TEST(Synth, LoopWrapsItsRingingTailToTheStart) {
    const char* tail = R"({"length": 1, %s "layers": [
        {"wave": "sine", "notes": [[440, 0.9, 0.3]], "env": {"a": 0.001, "r": 0.01}}]})";
    char once[512], looped[512];
    // The same template gives both recipes, so the loop flag is their only difference. The text
    // has to fit the 512 characters, or it would be cut and no longer parse.
    std::snprintf(once, sizeof once, tail, "");
    std::snprintf(looped, sizeof looped, tail, R"("loop": true,)");
    // The note runs from 0.9 to 1.2 s in a clip of 1 s. A one-shot drops the last 0.2 s, while a
    // loop must mix them into its beginning.
    EXPECT_LT(rms(make(once), 0, 0.15), 1e-4);
    const Clip l = make(looped);
    EXPECT_GT(rms(l, 0, 0.15), 0.3);
    // Between the end of the wrapped tail, at about 0.2 s, and the start of the note at 0.9 s
    // nothing may sound.
    EXPECT_LT(rms(l, 0.3, 0.85), 1e-4);
    // no bigger than the largest step of the tone itself (2 pi 440 / 44100 of full scale)
    EXPECT_LE(std::abs(l.samples.back() - l.samples.front()), 2100);
}

TEST(Synth, EchoRepeatsASound) {
    const Clip c = make(R"({"length": 1, "echo": {"delay": 0.3, "feedback": 0.5, "mix": 0.5}, "layers": [
        {"wave": "sine", "freq": 440, "dur": 0.1, "env": {"a": 0.001, "r": 0.001}}]})");
    // The sound fills 0 to 0.1 s and returns at 0.3 and 0.6 s. The mix of 0.5 sets the first echo
    // to half the dry level, and the feedback halves it again to a quarter.
    const double dry = rms(c, 0.01, 0.09), first = rms(c, 0.31, 0.39), second = rms(c, 0.61, 0.69);
    EXPECT_NEAR(first / dry, 0.5, 0.05);
    EXPECT_NEAR(second / dry, 0.25, 0.05);
    EXPECT_LT(rms(c, 0.15, 0.28), 1e-4);
}

TEST(Synth, FiltersTakeAwayTheirBand) {
    struct Case {
        const char* tone;
        const char* filter;
        double maxRatio;  // filtered RMS over plain RMS
    };
    const Case cases[] = {
        {R"("wave": "square", "freq": 4000)", R"("lowpass": 300)", 0.1},
        {R"("wave": "sine", "freq": 100)", R"("highpass": 3000)", 0.05},
        {R"("wave": "sine", "freq": 100)", R"("bandpass": {"freq": 4000, "q": 2})", 0.05},
        {R"("wave": "square", "freq": 4000)", R"("lowpass": {"freq": 8000, "to": 200})", 0.6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.filter);
        const std::string plain = std::string(R"({"length": 0.5, "layers": [{)") + k.tone + "}]}";
        const std::string filtered =
            std::string(R"({"length": 0.5, "layers": [{)") + k.tone + ", " + k.filter + "}]}";
        // Both clips share everything but the filter, so the ratio does not depend on how loud the
        // tone is. The window leaves out the filter's settling at the start and the end of the
        // note.
        EXPECT_LT(rms(make(filtered.c_str()), 0.1, 0.45) / rms(make(plain.c_str()), 0.1, 0.45), k.maxRatio);
    }
}

TEST(Synth, NoiseFollowsItsSeed) {
    const char* a = R"({"length": 0.1, "layers": [{"wave": "noise", "seed": 1}]})";
    const char* b = R"({"length": 0.1, "layers": [{"wave": "noise", "seed": 2}]})";
    // Making the same recipe twice must start the noise from its seed each time, not carry on from
    // the previous clip.
    EXPECT_EQ(make(a).samples, make(a).samples);
    EXPECT_NE(make(a).samples, make(b).samples);
}

TEST(Synth, SlideMovesThePitch) {
    const Clip c = make(R"({"length": 1, "layers": [{"wave": "sine", "freq": 200, "slide": 600}]})");
    // The slide is the change in Hz over the note, not the target: the pitch goes from 200 to 800.
    // The middle of the first window is at 0.05 s, 200 + 30 = 230 Hz, and that of the last at 0.95
    // s, 200 + 570 = 770 Hz.
    EXPECT_NEAR(crossingsPerSecond(c, 0.0, 0.1) / 2, 230, 20);
    EXPECT_NEAR(crossingsPerSecond(c, 0.9, 1.0) / 2, 770, 30);
}

TEST(Synth, BadRecipesNameTheRecipeAndTheField) {
    struct Case {
        const char* recipe;
        const char* field;
    };
    // A field is named by its path, with dots for members and indexes for list entries. Misspelt
    // keys must be refused, not ignored. The last case puts its 20th repeat at 19 * 0.2 = 3.8 s,
    // far past the 1 s clip, and that counts against the notes.
    const Case cases[] = {
        {R"([1, 2])", "recipe"},
        {R"({"layers": [{"wave": "sine", "freq": 440}]})", "length"},
        {R"({"length": -1, "layers": [{"wave": "sine", "freq": 440}]})", "length"},
        {R"({"length": 60, "layers": [{"wave": "sine", "freq": 440}]})", "length"},
        {R"({"length": 1})", "layers"},
        {R"({"length": 1, "layers": []})", "layers"},
        {R"({"length": 1, "lenght": 2, "layers": [{"wave": "sine", "freq": 440}]})", "lenght"},
        {R"({"length": 1, "gain": 1, "peak": 0.5, "layers": [{"wave": "sine", "freq": 440}]})", "peak"},
        {R"({"length": 1, "loop": "yes", "layers": [{"wave": "sine", "freq": 440}]})", "loop"},
        {R"({"length": 1, "echo": {"delay": 0.1, "feedback": 1.5}, "layers": [{"wave": "sine", "freq": 440}]})", "echo.feedback"},
        {R"({"length": 1, "layers": [{"wave": "sin", "freq": 440}]})", "layers[0].wave"},
        {R"({"length": 1, "layers": [{"freq": 440}]})", "layers[0].wave"},
        {R"({"length": 1, "layers": [{"wave": "sine"}]})", "layers[0].freq"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "lowpas": 300}]})", "layers[0].lowpas"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": "440"}]})", "layers[0].freq"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "notes": [[440, 0, 1]]}]})", "layers[0].notes"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440}, {"wave": "sine", "notes": [["H4", 0, 0.5]]}]})", "layers[1].notes[0][0]"},
        {R"({"length": 1, "layers": [{"wave": "sine", "notes": [[440, 0]]}]})", "layers[0].notes[0]"},
        {R"({"length": 1, "layers": [{"wave": "sine", "notes": [[440, 1.5, 0.2]]}]})", "layers[0].notes"},
        {R"({"length": 1, "layers": [{"wave": "sine", "notes": [[440, 0, 0]]}]})", "layers[0].notes[0][2]"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "env": {"a": 0.1, "s": 2}}]})", "layers[0].env.s"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "env": {"attack": 0.1}}]})", "layers[0].env.attack"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "duty": 0.3}]})", "layers[0].duty"},
        {R"({"length": 1, "layers": [{"wave": "noise", "partials": [[1, 1]]}]})", "layers[0].partials"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "partials": [[1]]}]})", "layers[0].partials[0]"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "lowpass": {"to": 300}}]})", "layers[0].lowpass.freq"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "highpass": 5}]})", "layers[0].highpass"},
        {R"({"length": 1, "layers": [{"wave": "sine", "freq": 440, "vibrato": {"rate": 100}}]})", "layers[0].vibrato.rate"},
        {R"({"length": 1, "layers": [{"wave": "sine", "notes": [[440, 0, 0.1]], "repeat": {"times": 0, "every": 0.2}}]})", "layers[0].repeat.times"},
        {R"({"length": 1, "layers": [{"wave": "sine", "notes": [[440, 0, 0.1]], "repeat": {"times": 20, "every": 0.2}}]})", "layers[0].notes"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.recipe);
        // Only std::runtime_error is caught. The JSON library's own exceptions do not derive from
        // it, so one that escaped from the synthesiser would fail the test.
        try {
            engine::synthesize(json::parse(k.recipe), "bad");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("sound recipe 'bad'"), std::string::npos) << what;
            // The colon fixes where the path ends: "layers[0].notes:" is not found in a message
            // about "layers[0].notes[0][2]:".
            EXPECT_NE(what.find(std::string(k.field) + ":"), std::string::npos) << what;
        }
    }
}

TEST(Synth, BookKeepsItsOrderAndNamesTheBrokenRecipe) {
    const json good = json::parse(R"({"length": 0.1, "layers": [{"wave": "sine", "freq": 440}]})");
    const json loop = json::parse(R"({"length": 0.1, "loop": true, "layers": [{"wave": "sine", "freq": 440}]})");
    // The recipes are written out of order on purpose of the check: the JSON object sorts its
    // keys, so the clips come out as a, b, c.
    json book = {{"b", good}, {"a", loop}, {"c", good}};
    std::vector<std::string> names;
    for (const Clip& c : engine::synthesizeAll(book)) names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));

    book["broken"] = json::parse(R"({"length": 0.1, "layers": [{"wave": "sine"}]})");
    try {
        engine::synthesizeAll(book);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("'broken'"), std::string::npos) << e.what();
    }
    // A list is no book, not even an empty one.
    EXPECT_THROW(engine::synthesizeAll(json::array()), std::runtime_error);
}

// ---------------------------------------------------------------------------------------------
// Audio output (headless: the dummy driver)

class Output : public ::testing::Test {
protected:
    // The old value is copied into a string because the pointer from getenv may not survive the
    // setenv below. The flag tells a variable that was unset from one set to an empty text.
    void SetUp() override {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        saved = old ? old : "";
        hadDriver = old != nullptr;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ding = make(R"({"length": 0.3, "peak": 0.5, "layers": [{"wave": "sine", "freq": 880}]})");
        ding.name = "ding";
    }
    // Runs after the test body, when its local AudioOutput is already destroyed, so no output is
    // open while the driver name changes back.
    void TearDown() override {
        if (hadDriver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }
    Clip ding;
    std::string saved;
    bool hadDriver = false;
};

TEST_F(Output, DummyDriverPlaysPausesAndStops) {
    engine::AudioOutput out;
    // open() tells whether there is real sound, isOpen() whether voices can be played. The dummy
    // driver answers no to the first and yes to the second.
    EXPECT_FALSE(out.open()) << "the dummy driver is no real sound";
    ASSERT_TRUE(out.isOpen());
    out.addClip(ding);
    const int v = out.play("ding", 0.7f, true);
    ASSERT_GE(v, 0);
    EXPECT_TRUE(out.isVoicePlaying(v));
    out.setVolume(v, 0.2f);
    out.setVolume(v, 7.0f);  // clamped
    out.pause(v);
    EXPECT_TRUE(out.isVoicePlaying(v)) << "a paused voice keeps its channel";
    out.resume(v);
    out.stop(v);
    EXPECT_FALSE(out.isVoicePlaying(v));
    // Stopping a voice twice, or pausing an id that was never given out, must do nothing. Closing
    // twice, at the end, must be harmless as well.
    out.stop(v);
    out.pause(12345);
    EXPECT_EQ(out.play("nothing", 1.0f, false), -1);
    out.close();
    out.close();
}

TEST_F(Output, FallsBackToSilenceWhenNoDeviceOpens) {
    // Replaces the name set by the fixture. TearDown still restores the value from before the
    // test.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::AudioOutput out;
    EXPECT_FALSE(out.open());
    ASSERT_TRUE(out.isOpen());
    out.addClip(ding);
    // Voices are handed out as usual without a device, so a caller needs no separate path for
    // silence.
    const int v = out.play("ding", 1.0f, false);
    EXPECT_GE(v, 0);
    out.stop(v);
}

TEST_F(Output, ClipsAddedBeforeOpeningPlayAfterIt) {
    engine::AudioOutput out;
    out.addClip(ding);
    EXPECT_EQ(out.play("ding", 1.0f, false), -1) << "nothing plays before open()";
    out.open();
    EXPECT_GE(out.play("ding", 1.0f, false), 0);
    out.close();
    // Closing ends playback but not the store of clips: the same name is refused now and plays
    // again after the next open().
    EXPECT_EQ(out.play("ding", 1.0f, false), -1);
    out.open();  // reopening keeps the clips
    EXPECT_GE(out.play("ding", 1.0f, false), 0);
}

TEST_F(Output, ManyVoicesAtOnceEachGetTheirOwnId) {
    engine::AudioOutput out;
    out.open();
    out.addClip(ding);
    std::set<int> ids;
    for (int i = 0; i < 100; ++i) {
        // The voices loop, so none of them ends by itself while the others are being started and
        // all can still be checked at the end.
        const int v = out.play("ding", 0.5f, true);
        ASSERT_GE(v, 0) << i;
        ids.insert(v);
    }
    EXPECT_EQ(ids.size(), 100u);
    for (int v : ids) EXPECT_TRUE(out.isVoicePlaying(v));
}

TEST_F(Output, AStaleVoiceIdDoesNotReachANewerSound) {
    engine::AudioOutput out;
    out.open();
    out.addClip(ding);
    const int first = out.play("ding", 1.0f, true);
    out.stop(first);
    const int second = out.play("ding", 1.0f, true);  // likely the same mixer channel
    // The ids have to differ even if both sounds used the same channel. An id that was only the
    // channel number would let the stale calls below stop or pause the second sound.
    ASSERT_NE(first, second);
    out.stop(first);
    out.pause(first);
    EXPECT_TRUE(out.isVoicePlaying(second));
    EXPECT_FALSE(out.isVoicePlaying(first));
}

TEST_F(Output, ReplacingAPlayingClipIsSafe) {
    engine::AudioOutput out;
    out.open();
    out.addClip(ding);
    const int v = out.play("ding", 1.0f, true);
    Clip other = ding;
    // Same name and same length but different samples, so only the content marks it as a new clip.
    other.samples.assign(other.samples.size(), 100);
    out.addClip(other);
    // The voice of the replaced clip must be stopped, not left playing samples that have been
    // exchanged.
    EXPECT_FALSE(out.isVoicePlaying(v));
    EXPECT_GE(out.play("ding", 1.0f, false), 0);
    Clip empty;
    empty.name = "empty";
    // A clip without samples may be added, but playing it gives -1, just like an unknown name.
    out.addClip(empty);
    EXPECT_EQ(out.play("empty", 1.0f, false), -1);
}

}  // namespace
