#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <string>

namespace engine {

class RewardedVideoService;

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

// Everything the game asks of the phone (or of its stand-in).
class Device {
public:
    using Logger = std::function<void(const std::string&)>;

    virtual ~Device() = default;

    // A language name ("Russian") or code ("ru", "uk_UA", "de-DE"); "" if unknown.
    virtual std::string systemLanguage() = 0;
    virtual LocalDateTime now() = 0;
    virtual void openUrl(const std::string& url) = 0;
    virtual void quit() = 0;
    virtual void share(const std::string& subject, const std::string& text) = 0;
    virtual RewardedVideoService& rewardedVideo() = 0;

    // The clock the game reads can be set and moved by the driver.
    virtual void setClock(const LocalDateTime& t) = 0;
    virtual void advanceClock(long long seconds) = 0;

    // "RU", "DE", "FR", "EN" (any case) or a language code; "" removes the override.
    void setLanguageOverride(const std::string& code);
    const std::string& languageOverride() const { return languageOverride_; }

    void setLogger(Logger logger) { logger_ = std::move(logger); }

protected:
    void log(const std::string& line) const;
    // `text` with control characters replaced, safe to put in a log line.
    static std::string printable(const std::string& text);
    // The override as a language code the mapping understands ("RU" -> "ru").
    std::optional<std::string> overriddenLanguage() const;

private:
    std::string languageOverride_;
    Logger logger_;
};

}  // namespace engine
