// Local date-times: the calendar arithmetic, the one text form and its parser, the machine's local time.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/platform/device.h"

namespace engine {
namespace {

// Turns calendar fields into a count of seconds and back, so that shifting a time is integer
// addition on that count. Both directions go through a day number, and the way back clamps to
// years 1 to 9999. No time zone enters this arithmetic: a day is a flat 86400 seconds. Parsing
// rejects fields that are out of range, while formatting and the conversion to seconds take them
// as they stand.
bool isLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(long long y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a civil date (valid for any year).
long long daysFromCivil(long long y, int m, int d) {
    // January and February count as the end of the previous year, so a leap day is that year's
    // last day and shifts no later month.
    y -= m <= 2;
    // Rounds down for negative years too: -1 gives era -1 and year 399 within it.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, long long& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days out before dividing. The last term matters on an era's final day: 146096
    // becomes 145999, giving year 399 and not 400.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months run from March as 0, so day 306 gives 10, which is January.
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

constexpr long long kSecondsPerDay = 86400;
const long long kMinSeconds = daysFromCivil(1, 1, 1) * kSecondsPerDay;
const long long kMaxSeconds = daysFromCivil(9999, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;

// The caller must have checked the length; `out` is untouched on failure.
bool digitsAt(const std::string& s, std::size_t pos, std::size_t count, int& out) {
    int v = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

}  // namespace

long long LocalDateTime::secondsSinceEpoch() const {
    return daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600LL + minute * 60LL + second;
}

LocalDateTime LocalDateTime::fromSecondsSinceEpoch(long long seconds) {
    seconds = std::clamp(seconds, kMinSeconds, kMaxSeconds);
    long long days = seconds / kSecondsPerDay;
    long long rem = seconds % kSecondsPerDay;
    // Division truncates towards zero, so -1 becomes day -1 with 86399 seconds left: 1969-12-31
    // 23:59:59.
    if (rem < 0) {
        rem += kSecondsPerDay;
        --days;
    }
    long long y = 0;
    int m = 0;
    int d = 0;
    civilFromDays(days, y, m, d);
    LocalDateTime t;
    t.year = static_cast<int>(y);
    t.month = m;
    t.day = d;
    t.hour = static_cast<int>(rem / 3600);
    t.minute = static_cast<int>(rem / 60 % 60);
    t.second = static_cast<int>(rem % 60);
    return t;
}

LocalDateTime LocalDateTime::addSeconds(long long seconds) const {
    const long long base = secondsSinceEpoch();
    // Saturate instead of overflowing; the result is clamped to the calendar anyway.
    long long target = 0;
    // A sum overflows only when both terms share a sign, so the sign of `seconds` tells which end
    // was passed.
    if (__builtin_add_overflow(base, seconds, &target)) target = seconds > 0 ? kMaxSeconds : kMinSeconds;
    return fromSecondsSinceEpoch(target);
}

bool LocalDateTime::isValid() const {
    // The month is checked before daysInMonth uses it as a table index.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
           second >= 0 && second <= 59;
}

std::string formatDateTime(const LocalDateTime& t) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::optional<LocalDateTime> parseDateTime(const std::string& text) {
    // YYYY-MM-DD HH:MM:SS
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    LocalDateTime t;
    if (!digitsAt(text, 0, 4, t.year) || !digitsAt(text, 5, 2, t.month) || !digitsAt(text, 8, 2, t.day) ||
        !digitsAt(text, 11, 2, t.hour) || !digitsAt(text, 14, 2, t.minute) || !digitsAt(text, 17, 2, t.second)) {
        return std::nullopt;
    }
    if (!t.isValid()) return std::nullopt;
    return t;
}

LocalDateTime realLocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // If the conversion fails, the raw count is used without a zone offset.
    if (localtime_r(&now, &tm) == nullptr) return LocalDateTime::fromSecondsSinceEpoch(now);
    LocalDateTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = std::min(tm.tm_sec, 59);  // a leap second reads as :59
    return t;
}

}  // namespace engine
