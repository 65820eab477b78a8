#pragma once
// The device's local date and time. Tests and the driver pin it to a fixed moment; main thread only.
#include <string>

namespace bd {

struct LocalDateTime {
    int year = 1970, month = 1, day = 1;        // month 1..12, day 1..31
    int hour = 0, minute = 0, second = 0;       // 24-hour clock
    int millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

class DeviceClock {
public:
    // The pinned moment while pinned (it does not advance: a pinned clock reads the same every
    // frame), otherwise the real local time.
    static LocalDateTime Now();
    static void Pin(const LocalDateTime& moment);
    static void Unpin();
    static bool IsPinned();
    // "YYYY-MM-DD", "YYYY-MM-DDTHH:MM", "YYYY-MM-DDTHH:MM:SS" and "...SS.fff" (a space may stand
    // for the T). Local time, so a zone suffix is rejected, as is any out-of-range field or a day the
    // month does not have. On failure `out` is left alone.
    static bool ParseIso(const std::string& text, LocalDateTime* out);
};

// "YYYY-MM-DDTHH:MM:SS.mmm".
std::string FormatIso(const LocalDateTime& moment);

}  // namespace bd
