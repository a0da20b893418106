#include "engine/platform/desktop/desktop_device.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using engine::DesktopDevice;
using engine::LocalDateTime;

// The clipboard lives in SDL's video subsystem; the dummy driver keeps it in memory.
class DesktopDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        device.setLogger([this](const std::string& line) { logs.push_back(line); });
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

    DesktopDevice device;
    std::vector<std::string> logs;
};

TEST_F(DesktopDeviceTest, ShareCopiesSubjectAndTextToTheClipboardAndLeavesANotice) {
    EXPECT_EQ(device.noticeCount(), 0);
    device.share("Игра Quellivox", "Посмотри. Очень интересная игра.");
    char* clip = SDL_GetClipboardText();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(std::string(clip), "Игра Quellivox\nПосмотри. Очень интересная игра.");
    SDL_free(clip);
    EXPECT_EQ(device.noticeCount(), 1);
    EXPECT_FALSE(device.lastNotice().empty());
    // The notice is the one the game gives, in its language.
    device.share("s", "t", {"Скопировано в буфер обмена", "Не удалось"});
    EXPECT_EQ(device.noticeCount(), 2);
    EXPECT_EQ(device.lastNotice(), "Скопировано в буфер обмена");
}

TEST_F(DesktopDeviceTest, QuitOnlyRaisesAFlag) {
    EXPECT_FALSE(device.quitRequested());
    device.quit();
    EXPECT_TRUE(device.quitRequested());
}

TEST_F(DesktopDeviceTest, RefusesAddressesThatAreNotWebPages) {
    // Only refusals are exercised here: a good address would start a real browser.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "xdg-open", ""}) device.openUrl(url);
    EXPECT_EQ(logs.size(), 4u);
}

TEST_F(DesktopDeviceTest, ClockIsTheRealTimeShiftedByTheDriver) {
    const long long real = engine::realLocalNow().secondsSinceEpoch();
    const long long own = device.now().secondsSinceEpoch();
    EXPECT_LE(std::llabs(own - real), 2);

    const LocalDateTime set{2030, 5, 6, 7, 8, 9};
    device.setClock(set);
    EXPECT_LE(std::llabs(device.now().secondsSinceEpoch() - set.secondsSinceEpoch()), 2);
    device.advanceClock(86400);
    EXPECT_LE(std::llabs(device.now().secondsSinceEpoch() - set.addDays(1).secondsSinceEpoch()), 2);
}

TEST_F(DesktopDeviceTest, LanguageComesFromTheLocaleUnlessOverridden) {
    // SDL reads the POSIX locale variables on Linux.
    const char* oldLanguage = std::getenv("LANGUAGE");
    const char* oldLang = std::getenv("LANG");
    const std::string savedLanguage = oldLanguage ? oldLanguage : "";
    const std::string savedLang = oldLang ? oldLang : "";
    setenv("LANGUAGE", "", 1);
    setenv("LANG", "de_AT.UTF-8", 1);
    const std::string fromLocale = device.systemLanguage();
    if (oldLanguage) setenv("LANGUAGE", savedLanguage.c_str(), 1); else unsetenv("LANGUAGE");
    if (oldLang) setenv("LANG", savedLang.c_str(), 1); else unsetenv("LANG");
    EXPECT_EQ(fromLocale, "de");

    device.setLanguageOverride("RU");
    EXPECT_EQ(device.systemLanguage(), "ru");
}

TEST_F(DesktopDeviceTest, RewardedVideoReportsFromItsOwnThread) {
    EXPECT_EQ(device.rewardedVideo().mode(), engine::RewardedVideoService::Countdown::Thread);
}

}  // namespace
