#pragma once

#include <compare>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/platform/rewarded_video.h"

namespace engine {

// A span between two local date-times. Components truncate toward zero, so a
// negative span has negative (or zero) components: -(2h 30m 10s) is hours -2,
// minutes -30, seconds -10.
struct TimeSpan {
    long long totalSeconds = 0;

    long long days() const { return totalSeconds / 86400; }
    int hours() const { return static_cast<int>((totalSeconds / 3600) % 24); }
    int minutes() const { return static_cast<int>((totalSeconds / 60) % 60); }
    int seconds() const { return static_cast<int>(totalSeconds % 60); }

    auto operator<=>(const TimeSpan&) const = default;
};

// A wall-clock reading in the device's local time, in the proleptic Gregorian
// calendar. Arithmetic is naive (no daylight-saving jumps): one day is 86400 s.
// Values made by the functions below are always normalized and lie within the
// years 1..9999; comparison is then chronological.
struct LocalDateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    auto operator<=>(const LocalDateTime&) const = default;

    // Seconds since 1970-01-01 00:00:00 in the same local calendar.
    long long secondsSinceEpoch() const;
    static LocalDateTime fromSecondsSinceEpoch(long long seconds);  // clamped to years 1..9999

    LocalDateTime addSeconds(long long seconds) const;
    LocalDateTime addDays(long long days) const { return addSeconds(days * 86400); }

    bool isValid() const;  // fields within their calendar ranges
};

inline TimeSpan operator-(const LocalDateTime& a, const LocalDateTime& b) {
    return TimeSpan{a.secondsSinceEpoch() - b.secondsSinceEpoch()};
}

// The one text form of a date-time: "YYYY-MM-DD HH:MM:SS".
std::string formatDateTime(const LocalDateTime& t);
// Parses exactly that form; anything else, or a field out of range, is nullopt.
std::optional<LocalDateTime> parseDateTime(const std::string& text);
// The real local time of the machine, now.
LocalDateTime realLocalNow();

// Accepts only http:// and https:// addresses with something after the scheme and
// no blanks or control characters.
bool isOpenableUrl(const std::string& url);

// The pages the game opens in the system browser; their addresses are the platform's settings.
enum class Page { Policy, LevelPolicy };

// What a platform that copies a share to the clipboard puts there: the subject and the text on
// lines of their own, and, where the game lives at a web address (a browser's page), that address
// on the last line, so that whoever gets the text can reach the game. No address, no last line.
std::string clipboardShareText(const std::string& subject, const std::string& text, const std::string& address = "");

// What a platform that copies a shared text to the clipboard (the desktop's stand-in for the share
// sheet) shows afterwards: the game gives them in its language.
struct ShareNotices {
    std::string copied = "Copied to the clipboard";
    std::string failed = "Could not copy to the clipboard";
};

// What a platform that cannot close the game (a page cannot close its own tab) shows when the game
// quits: a card inviting the player back, which a tap dismisses into the first scene. The game
// gives it in its language.
struct QuitCard {
    std::string title = "See you soon!";
    std::string text = "Tap to play again";
};

// Everything the game asks of the phone (or of its stand-in), and what the platform sets up for it.
class Device {
public:
    using Logger = std::function<void(const std::string&)>;
    using AdListener = std::function<void(const AdEventRecord&)>;

    virtual ~Device() = default;

    // ---- what the game asks ----
    // A language name ("Russian") or code ("ru", "uk_UA", "de-DE"); "" if unknown.
    virtual std::string systemLanguage() = 0;
    virtual LocalDateTime now() = 0;
    virtual void openUrl(const std::string& url) = 0;
    // Opens one of the game's pages at the address the settings give it.
    void openPage(Page page);
    virtual void quit() = 0;
    // Quitting, with the card a platform that cannot close the game shows instead.
    void quit(const QuitCard& card) {
        quitCard_ = card;
        quit();
    }
    // The player has progress worth keeping (a level passed): a platform whose system may clear
    // its storage when room runs short (a browser's site data) asks to keep it. Nothing elsewhere.
    virtual void keepProgress() {}
    // The share sheet with a subject and a text.
    void share(const std::string& subject, const std::string& text, const ShareNotices& notices = {}) {
        shareText(subject, text, notices);
    }
    // The rewarded video: the service, the ad unit of the settings, and its events, which reach
    // the listeners on the main thread at the start of a frame (deliverAdEvents).
    virtual RewardedVideoService& rewardedVideo() = 0;
    const std::string& rewardedAdUnit() const { return adUnit_; }
    int listenForAds(AdListener listener);
    void stopListeningForAds(int id);

    // ---- what the platform sets up and asks ----
    void setPage(Page page, std::string address);
    const std::string& pageAddress(Page page) const;
    void setRewardedAdUnit(std::string unit) { adUnit_ = std::move(unit); }
    // The rewarded video's events since the last call, each first to `each` (the runtime records
    // it) and then to every listener there is at the time. Main thread, once a frame.
    void deliverAdEvents(const AdListener& each);
    // The game asked to quit.
    virtual bool quitRequested() const = 0;
    // The card of the last quit (the default one when the game gave none).
    const QuitCard& quitCard() const { return quitCard_; }
    // The card a platform where the game can be open twice (a browser's tabs) shows in the one the
    // game went on from, when the player opens it in another; the game gives it in its language.
    void setAwayCard(const QuitCard& card) { awayCard_ = card; }
    const QuitCard& awayCard() const { return awayCard_; }
    // The card a phone's browser shows over the game held still while the phone is held
    // sideways; the game gives it in its language.
    void setSidewaysCard(const std::string& text) {
        sidewaysCard_ = text;
        sidewaysCardChanged();
    }
    const std::string& sidewaysCard() const { return sidewaysCard_; }
    // A frame of `seconds` ran: a rewarded video counting down in engine time moves on (a device
    // whose video runs on a thread of its own has nothing to do).
    virtual void tick(double seconds) {}
    // The latest short message for the player ("" if none yet), and how many there were.
    const std::string& lastNotice() const { return lastNotice_; }
    int noticeCount() const { return noticeCount_; }

    // The clock the game reads can be set and moved by the driver.
    virtual void setClock(const LocalDateTime& t) = 0;
    virtual void advanceClock(long long seconds) = 0;

    // "RU", "DE", "FR", "EN" (any case) or a language code; "" removes the override.
    void setLanguageOverride(const std::string& code);
    const std::string& languageOverride() const { return languageOverride_; }

    void setLogger(Logger logger) { logger_ = std::move(logger); }

protected:
    virtual void shareText(const std::string& subject, const std::string& text, const ShareNotices& notices) = 0;
    // The sideways card's text changed (a browser passes it to its page).
    virtual void sidewaysCardChanged() {}
    // Leaves a short message for the platform to show.
    void notice(const std::string& text);
    void log(const std::string& line) const;
    // `text` with control characters replaced, safe to put in a log line.
    static std::string printable(const std::string& text);
    // The override as a language code the mapping understands ("RU" -> "ru").
    std::optional<std::string> overriddenLanguage() const;

private:
    std::string languageOverride_;
    Logger logger_;
    std::string pages_[2];
    std::string adUnit_;
    std::map<int, AdListener> adListeners_;
    int nextListener_ = 1;
    std::string lastNotice_;
    int noticeCount_ = 0;
    QuitCard quitCard_;
    QuitCard awayCard_{"The game is open in another tab", "Tap to play here"};
    std::string sidewaysCard_{"Turn your phone upright"};
};

}  // namespace engine
