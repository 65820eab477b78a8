// The level timer: the opening sequence, the countdown and its format, failing at zero, the revive,
// the outfit and level 7's night.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LevelFixture.h"
#include "level/LevelHandler.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SettingsStore.h"

namespace bd::test {
namespace {

LevelHandler& Handler(LevelWorld& lw) { return *lw.world.FindPath("Levels")->GetComponent<LevelHandler>(); }
std::string Timebar(LevelWorld& lw) { return Handler(lw).timebar->text; }

TEST(LevelOpening, ShowsTheObjectivePutsTheMotherOnTheStartAndFreezes) {
    // Two levels, so a text, spawn point or time limit fixed to level 0 would show up.
    for (int level : {0, 6}) {
        SCOPED_TRACE(level);
        LevelWorld lw;
        lw.Open(level);
        LevelHandler& h = Handler(lw);
        EXPECT_EQ(h.level, level);
        EXPECT_EQ(h.currentLevelTime, h.levelTimings.at(level));
        EXPECT_EQ(lw.Obj("Canvas/Objectives/Text").GetComponent<Text>()->text, "Objective of level " + std::to_string(level));
        EXPECT_TRUE(lw.Active("Levels/Level" + std::to_string(level)));
        EXPECT_EQ(lw.Obj("Mother").Position(), lw.Obj("Spawnpoints/S" + std::to_string(level)).Position());
        EXPECT_EQ(lw.world.TimeScale(), 0);
        lw.Frames(1);
        EXPECT_EQ(h.MainObjectiveText->text, "Objective of level " + std::to_string(level));
        EXPECT_EQ(h.MainObjectiveText2->text, "Objective of level " + std::to_string(level));
        lw.Seconds(3);
        EXPECT_EQ(Timebar(lw), "");   // the countdown waits for the objectives button
    }
}

struct CountdownCase {
    int limit;
    // Seconds must ascend, because the test only ever runs the clock forward.
    std::vector<std::pair<int, std::string>> shown;   // second after play began, text
    // -1 matches no listed second, so the level must still be running at each of them.
    int failsAt;
};

// Has to sit in the case type's namespace for GoogleTest to find it; failures then read "90 s"
// instead of raw bytes.
void PrintTo(const CountdownCase& c, std::ostream* os) { *os << c.limit << " s"; }

class CountdownTest : public ::testing::TestWithParam<CountdownCase> {};

// The first tick shows the full limit and each later one a second less, so second n shows limit -
// (n - 1). With 90 the bar reads 00:01 at second 90, and that same tick brings the count to zero
// and fails the level.
TEST_P(CountdownTest, TicksOncePerSecondAndFailsInTheTickThatReachesZero) {
    const CountdownCase c = GetParam();
    LevelWorld lw;
    lw.Load(0);
    // Changed between loading and the first frame, because by the end of that frame the handler
    // has taken its current time from this table.
    Handler(lw).levelTimings.at(0) = c.limit;
    lw.Frames(1);
    lw.manager().ObjectivesOk();
    const double start = lw.world.GameTime();
    // The time scale check is what ends the loop after a failure: game time then stands still and
    // would never reach the target.
    auto runTo = [&](double t) {   // game time since play began; a failed level stops the clock
        while (lw.world.GameTime() < start + t && lw.world.TimeScale() > 0) lw.world.Tick(kDt);
    };
    for (const auto& [at, text] : c.shown) {
        // Looks three ticks before and three ticks after each second, so a tick that comes early
        // or late is caught.
        runTo(at - 0.05);
        EXPECT_FALSE(lw.Active("Canvas/Failed")) << "before second " << at;
        runTo(at + 0.05);
        EXPECT_EQ(Timebar(lw), text) << "second " << at;
        EXPECT_EQ(lw.Active("Canvas/Failed"), at == c.failsAt) << "second " << at;
        if (at == c.failsAt) {
            EXPECT_EQ(lw.world.TimeScale(), 0);
            EXPECT_FALSE(lw.Active("Canvas/CarUI"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, CountdownTest,
                         ::testing::Values(CountdownCase{90, {{1, "01:30"}, {2, "01:29"}, {89, "00:02"}, {90, "00:01"}}, 90},
                                           CountdownCase{0, {{1, "00:00"}}, 1},
                                           CountdownCase{6000, {{1, "100:00"}, {2, "99:59"}}, -1}));

TEST(Countdown, FormatSecondsTruncatesTheHundredths) {
    LevelWorld lw;
    lw.Open(0);
    LevelHandler& h = Handler(lw);
    // Fractions are cut, not rounded: 59.999 stays at 00:59. Minutes run past 99 without turning
    // into hours, and NaN reads as zero.
    const std::pair<float, const char*> cases[] = {
        {59.999f, "00:59"}, {90, "01:30"}, {0, "00:00"}, {6000, "100:00"}, {61.5f, "01:01"}, {0.004f, "00:00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(h.FormatSeconds(seconds), text) << seconds;
    // Beyond what 32 bits of hundredths hold, the count is pinned rather than undefined.
    EXPECT_EQ(h.FormatSeconds(1e30f), h.FormatSeconds(21474835.0f));
}

TEST(Countdown, EachStartTimerAddsItsOwnTick) {
    LevelWorld lw;
    lw.Play(0);
    // Play has already started one countdown, so two now run side by side and a single second
    // takes the count from 90 to 88.
    Handler(lw).startTimer();
    lw.Seconds(1.05f);
    EXPECT_EQ(Handler(lw).currentLevelTime, 88);
}

TEST(Revive, OfflineShowsTheNoticeAndOnlineRestartsTheFullCount) {
    LevelWorld lw;
    lw.Load(2);
    // A limit of 2 fails the level at second 2, just inside the 2.1 s run below.
    Handler(lw).levelTimings.at(2) = 2;
    lw.Frames(1);
    lw.manager().ObjectivesOk();
    lw.Seconds(2.1f);
    ASSERT_TRUE(lw.Active("Canvas/Failed"));

    lw.world.GetDevice().internetReachable = false;
    // Offline, the revive changes nothing about the failure: the panel stays, the clock stays
    // frozen and the count stays at zero.
    Handler(lw).Revive();
    EXPECT_TRUE(lw.Active("Canvas/ConnectInternet"));
    EXPECT_TRUE(lw.Active("Canvas/Failed"));
    EXPECT_EQ(lw.world.TimeScale(), 0);
    EXPECT_EQ(Handler(lw).currentLevelTime, 0);

    lw.world.GetDevice().internetReachable = true;
    Handler(lw).Revive();
    EXPECT_FALSE(lw.Active("Canvas/Failed"));
    EXPECT_EQ(lw.world.TimeScale(), 1);
    EXPECT_EQ(lw.world.ListenerVolume(), 1);
    EXPECT_EQ(Handler(lw).currentLevelTime, 2);
    lw.Seconds(1.05f);
    // The first tick after the revive shows the full count again. A countdown left over from
    // before the failure would have pulled it lower by now.
    EXPECT_EQ(Timebar(lw), "00:02");
    lw.Seconds(1);
    EXPECT_TRUE(lw.Active("Canvas/Failed"));   // and it can fail again
}

TEST(LevelLook, Level7HasTheNightSkyAndNoLightFromItsFirstFrame) {
    // Level 6 is the control: it must keep the day sky and the sun.
    for (int level : {7, 6}) {
        SCOPED_TRACE(level);
        LevelWorld lw;
        lw.Open(level);
        EXPECT_EQ(lw.world.Skybox(), level == 7 ? "Night" : "Day");
        EXPECT_EQ(lw.Active("Sun"), level != 7);
    }
}

TEST(LevelLook, OnlyMomOneDressesTheMotherInTheBlueTop) {
    const std::pair<int, const char*> cases[] = {{-1, "RedTop"}, {0, "RedTop"}, {1, "BlueTop"}, {2, "RedTop"}};
    for (const auto& [mom, material] : cases) {
        SCOPED_TRACE(mom);
        LevelWorld lw;
        // Stored before the scene opens, since the outfit is checked right after the first frame.
        // -1 leaves the key unset, which must look the same as 0.
        if (mom >= 0) lw.world.Settings().SetInt("mom", mom);
        lw.Open(0);
        EXPECT_EQ(lw.Obj("Mother/Model").GetComponent<SkinnedMeshRenderer>()->material, material);
    }
}

}  // namespace
}  // namespace bd::test
