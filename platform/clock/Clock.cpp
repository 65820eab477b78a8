/*
 * Supplies the local date and time, taken from the system clock or from one pinned moment, and
 * converts such moments to and from ISO text. Pinning, unpinning and reading share a single
 * optional value, and while it is set the system clock is not read. The parser moves one position
 * through the text with small helpers, fills a temporary, and hands it over only after the whole
 * text has been read and its ranges checked.
 */
#include "platform/clock/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

namespace bd {

namespace {

// Built on first use, so code that runs during static initialisation can already pin or read it.
std::optional<LocalDateTime>& Pinned() {
    static std::optional<LocalDateTime> pinned;
    return pinned;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Needs m in 1..12, because it indexes the table directly.
int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Reads exactly `digits` decimal digits at `pos`.
bool ReadNumber(const std::string& s, size_t& pos, int digits, int* out) {
    // pos and *out change only on success. A sign fails as a non-digit, so no parsed field is
    // negative and ParseIso needs no lower bound for the time fields.
    if (pos + digits > s.size()) return false;
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        char c = s[pos + i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    pos += digits;
    *out = v;
    return true;
}

bool Expect(const std::string& s, size_t& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

LocalDateTime DeviceClock::Now() {
    if (Pinned()) return *Pinned();
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // The local calendar time of a second is worked out once: wall clocks and the day's events ask
    // many times a frame, and at many frames a second most asks fall in the same second.
    thread_local std::time_t cachedSecond = 0;
    thread_local std::tm cachedLocal{};
    thread_local bool cached = false;
    // The flag is needed beside the stored second because 0 is itself a valid time.
    if (!cached || seconds != cachedSecond) {
        if (!localtime_r(&seconds, &cachedLocal)) cachedLocal = std::tm{};
        cachedSecond = seconds;
        cached = true;
    }
    const std::tm& local = cachedLocal;
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
            // A leap second reads as the last ordinary second.
            local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms)};
}

void DeviceClock::Pin(const LocalDateTime& moment) { Pinned() = moment; }
void DeviceClock::Unpin() { Pinned().reset(); }
bool DeviceClock::IsPinned() { return Pinned().has_value(); }

bool DeviceClock::ParseIso(const std::string& s, LocalDateTime* out) {
    LocalDateTime t;
    size_t pos = 0;
    if (!ReadNumber(s, pos, 4, &t.year) || !Expect(s, pos, '-') || !ReadNumber(s, pos, 2, &t.month) ||
        !Expect(s, pos, '-') || !ReadNumber(s, pos, 2, &t.day))
        return false;
    if (pos < s.size()) {
        if (s[pos] != 'T' && s[pos] != ' ') return false;
        ++pos;
        if (!ReadNumber(s, pos, 2, &t.hour) || !Expect(s, pos, ':') || !ReadNumber(s, pos, 2, &t.minute)) return false;
        if (pos < s.size()) {
            if (!Expect(s, pos, ':') || !ReadNumber(s, pos, 2, &t.second)) return false;
            if (pos < s.size()) {
                // 1 to 3 fraction digits, read as milliseconds ("5" is 500 ms).
                if (!Expect(s, pos, '.')) return false;
                // Everything left counts as fraction, so a trailing zone letter fails by length or
                // as a non-digit.
                size_t digits = s.size() - pos;
                if (digits < 1 || digits > 3 || !ReadNumber(s, pos, static_cast<int>(digits), &t.millisecond))
                    return false;
                // Scales up for the digits not given: "05" reads as 5, and one pass makes it 50
                // ms.
                for (size_t i = digits; i < 3; ++i) t.millisecond *= 10;
            }
        }
    }
    // The month test must stay ahead of DaysInMonth, which it guards by short-circuit.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) || t.hour > 23 ||
        t.minute > 59 || t.second > 59)
        return false;
    *out = t;
    return true;
}

std::string FormatIso(const LocalDateTime& t) {
    char buf[40];
    // Zero padding keeps the widths ParseIso expects, so a valid moment with a year of 0 to 9999
    // reads back unchanged.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return buf;
}

}  // namespace bd
