#include "engine/platform/headless/headless_device.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using engine::HeadlessDevice;
using engine::LocalDateTime;

const LocalDateTime kBase{2024, 6, 1, 12, 0, 0};

TEST(HeadlessDevice, ClockStartsAtTheRealLocalTime) {
    const long long before = engine::realLocalNow().secondsSinceEpoch();
    HeadlessDevice device;
    const long long after = engine::realLocalNow().secondsSinceEpoch();
    const long long t = device.now().secondsSinceEpoch();
    EXPECT_GE(t, before);
    EXPECT_LE(t, after);
}

TEST(HeadlessDevice, ClockFollowsEngineTimeInWholeSeconds) {
    HeadlessDevice device(kBase);
    for (int i = 0; i < 59; ++i) device.tick(1.0 / 60.0);
    EXPECT_EQ(device.now(), kBase) << "59 frames are not yet a second";
    device.tick(1.0 / 60.0);
    EXPECT_EQ(device.now(), kBase.addSeconds(1)) << "60 frames of 1/60 s are one second";
    for (int i = 0; i < 60 * 90; ++i) device.tick(1.0 / 60.0);
    EXPECT_EQ(device.now(), kBase.addSeconds(91));
    device.tick(-5.0);  // nonsense frame times are ignored
    EXPECT_EQ(device.now(), kBase.addSeconds(91));
}

TEST(HeadlessDevice, DriverSetsAndAdvancesTheClock) {
    HeadlessDevice device(kBase);
    device.tick(0.75);
    device.setClock(LocalDateTime{2025, 1, 2, 3, 4, 5});
    EXPECT_EQ(device.now(), (LocalDateTime{2025, 1, 2, 3, 4, 5}));
    device.advanceClock(86400 + 3600);
    EXPECT_EQ(device.now(), (LocalDateTime{2025, 1, 3, 4, 4, 5}));
    device.advanceClock(-7200);
    EXPECT_EQ(device.now(), (LocalDateTime{2025, 1, 3, 2, 4, 5}));
}

TEST(HeadlessDevice, RecordsWhatTheGameAskedFor) {
    HeadlessDevice device(kBase);
    std::vector<std::string> logs;
    device.setLogger([&logs](const std::string& line) { logs.push_back(line); });

    device.openUrl("https://example.org/policy");
    device.openUrl("HTTP://example.org/x");
    device.share("Quellivox game", "Take a look.");
    device.quit();
    device.quit();

    EXPECT_EQ(device.openedUrls(), (std::vector<std::string>{"https://example.org/policy", "HTTP://example.org/x"}));
    ASSERT_EQ(device.shares().size(), 1u);
    EXPECT_EQ(device.shares()[0].subject, "Quellivox game");
    EXPECT_EQ(device.shares()[0].text, "Take a look.");
    EXPECT_EQ(device.quitRequests(), 2);
    EXPECT_TRUE(device.quitRequested());
    EXPECT_TRUE(logs.empty());
}

TEST(HeadlessDevice, RefusesAddressesThatAreNotWebPages) {
    const std::vector<std::string> bad = {
        "",       "file:///etc/passwd", "javascript:alert(1)", "ftp://example.org", "http://",
        "https:", "example.org",        "https://exa mple.org", "https://example.org/\n--flag",
        " https://example.org",         "mailto:someone@example.org",
    };
    HeadlessDevice device(kBase);
    std::vector<std::string> logs;
    device.setLogger([&logs](const std::string& line) { logs.push_back(line); });
    for (const std::string& url : bad) {
        device.openUrl(url);
        EXPECT_FALSE(engine::isOpenableUrl(url)) << url;
    }
    EXPECT_TRUE(device.openedUrls().empty());
    EXPECT_EQ(device.refusedUrls(), bad);
    ASSERT_EQ(logs.size(), bad.size());
    for (const std::string& line : logs) EXPECT_EQ(line.find('\n'), std::string::npos) << "log lines stay one line";
}

// The text a share leaves on the clipboard: a browser's page adds its own address as the last line,
// the way to the game; the desktop, with no address, keeps subject and text alone.
TEST(ClipboardShareText, SubjectTextAndTheAddressWhereThereIsOne) {
    EXPECT_EQ(engine::clipboardShareText("Quellivox game", "Take a look."), "Quellivox game\nTake a look.");
    EXPECT_EQ(engine::clipboardShareText("Quellivox game", "Take a look.", ""), "Quellivox game\nTake a look.");
    EXPECT_EQ(engine::clipboardShareText("Игра Quellivox", "Посмотри.", "https://example.org/quellivox/"),
              "Игра Quellivox\nПосмотри.\nhttps://example.org/quellivox/");
}

TEST(HeadlessDevice, LanguageOverrideBeatsTheSystemLanguage) {
    HeadlessDevice device(kBase);
    EXPECT_EQ(device.systemLanguage(), "en");
    device.setSystemLanguage("uk_UA.UTF-8");
    EXPECT_EQ(device.systemLanguage(), "uk_UA.UTF-8");
    device.setLanguageOverride("DE");
    EXPECT_EQ(device.systemLanguage(), "de");
    device.setLanguageOverride("");
    EXPECT_EQ(device.systemLanguage(), "uk_UA.UTF-8");
}

TEST(HeadlessDevice, RewardedVideoCountsDownInEngineTime) {
    HeadlessDevice device(kBase);
    auto& video = device.rewardedVideo();
    EXPECT_EQ(video.mode(), engine::RewardedVideoService::Countdown::Manual);
    const int h = video.create("unit");
    video.load(h);
    video.show(h);
    video.drain();
    for (int i = 0; i < 60 * 3 - 1; ++i) device.tick(1.0 / 60.0);
    EXPECT_TRUE(video.showing());
    device.tick(1.0 / 60.0);
    EXPECT_FALSE(video.showing());
    const auto events = video.drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, engine::AdEvent::EarnedReward);
    EXPECT_EQ(events[1].event, engine::AdEvent::Closed);
}

}  // namespace
