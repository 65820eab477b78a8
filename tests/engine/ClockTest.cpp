// The device clock: pinning for tests and the driver, and the date-time texts the driver accepts.
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace bd {
namespace {

class ClockTest : public testing::Test {
protected:
    void TearDown() override { DeviceClock::Unpin(); }
};

// Catches a pinned clock that drifts, or a pin that outlives Unpin.
TEST_F(ClockTest, PinnedClockReadsThePinnedMomentUntilUnpinned) {
    const LocalDateTime moment{2024, 2, 29, 23, 59, 58, 250};
    DeviceClock::Pin(moment);
    EXPECT_TRUE(DeviceClock::IsPinned());
    EXPECT_EQ(DeviceClock::Now(), moment);
    EXPECT_EQ(DeviceClock::Now(), moment) << "a pinned clock does not advance";
    DeviceClock::Unpin();
    EXPECT_FALSE(DeviceClock::IsPinned());
    // The real clock: whatever it reads must be a date and time the parser would accept.
    LocalDateTime now = DeviceClock::Now(), back;
    ASSERT_TRUE(DeviceClock::ParseIso(FormatIso(now), &back)) << FormatIso(now);
    EXPECT_EQ(back, now);
}

TEST(ClockParseTest, AcceptsTheDriversDateTimeForms) {
    struct Case {
        const char* text;
        LocalDateTime expected;
    };
    const Case cases[] = {
        {"2024-03-05", {2024, 3, 5, 0, 0, 0, 0}},
        {"2024-03-05T07:30", {2024, 3, 5, 7, 30, 0, 0}},
        {"2024-03-05T07:30:15", {2024, 3, 5, 7, 30, 15, 0}},
        {"2024-03-05 07:30:15", {2024, 3, 5, 7, 30, 15, 0}},
        {"2024-03-05T07:30:15.5", {2024, 3, 5, 7, 30, 15, 500}},
        {"2024-03-05T07:30:15.042", {2024, 3, 5, 7, 30, 15, 42}},
        {"2000-02-29T23:59:59", {2000, 2, 29, 23, 59, 59, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LocalDateTime t;
        ASSERT_TRUE(DeviceClock::ParseIso(c.text, &t));
        EXPECT_EQ(t, c.expected);
        EXPECT_EQ(FormatIso(t).substr(0, 10), std::string(c.text).substr(0, 10));
    }
}

// Catches a pin to a moment no clock can show, and a zone silently dropped from a local time.
TEST(ClockParseTest, RejectsBadTextsAndLeavesTheResultAlone) {
    const char* bad[] = {
        "",                        "2024",                    "2024-3-5",               "2024-03-05T",
        "2024-03-05T7:30",         "2024-13-01",              "2024-00-10",             "2024-04-31",
        "2023-02-29",              "1900-02-29",              "2024-03-05T24:00",       "2024-03-05T12:60",
        "2024-03-05T12:30:60",     "2024-03-05T12:30:15Z",    "2024-03-05T12:30:15+02:00", "2024-03-05T12:30:15.",
        "2024-03-05T12:30:15.1234", "2024-03-05x12:30",       "tomorrow",               " 2024-03-05",
        "2024-03-05T12:30:15 ",
    };
    const LocalDateTime untouched{1999, 12, 31, 1, 2, 3, 4};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        LocalDateTime t = untouched;
        EXPECT_FALSE(DeviceClock::ParseIso(text, &t));
        EXPECT_EQ(t, untouched);
    }
}

}  // namespace
}  // namespace bd
