// The level controller on the fixture gameplay scene: the frozen start, pause, the car switch, the
// boxes, the two complete sequences, failure and the ways out of the level.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "level/level5newscript.h"
#include "platform/engine/Animator.h"
#include "platform/engine/SettingsStore.h"
#include "platform/physics/Collider.h"

namespace bd::test {
namespace {

// Each test builds its own LevelWorld, opens a level with Open or Play, and calls Manager's public
// methods directly, as a button or trigger volume would. Checks made straight after a call see
// what it did at once; checks after Frames or Seconds see what a delayed step did. Waits are
// bracketed by one check shortly before the due moment and one shortly after, so a step that comes
// too early fails as well as one that comes too late. Results are read back from object activity,
// stored settings, the time scale, the listener volume and the log lines.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(LevelStart, WithoutAStoredLevelTheFirstLevelOpensFrozenOnItsObjective) {
    LevelWorld lw;
    lw.Open(kNoSelection);
    Manager& m = lw.manager();
    EXPECT_EQ(m.CurrentLevel, 0);
    EXPECT_EQ(Manager::instance.Get(), &m);
    EXPECT_TRUE(lw.Active("Env"));
    EXPECT_TRUE(lw.Active("Mother/Model"));   // the animator's object is switched on
    EXPECT_TRUE(lw.Active("Levels/Level0"));
    EXPECT_FALSE(lw.Active("Levels/Level1"));
    EXPECT_EQ(lw.world.TimeScale(), 0);
    EXPECT_EQ(lw.world.ListenerVolume(), 0);

    m.ObjectivesOk();
    EXPECT_EQ(lw.world.TimeScale(), 1);
    EXPECT_EQ(lw.world.ListenerVolume(), 1);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(lw.world.ErrorLines().empty()) << lw.world.ErrorLines().front();
}

TEST(LevelPause, EitherPauseButtonFreezesAndResumeClosesBothPanels) {
    // Each panel gets a fresh world, so nothing left by the first pause can hide a failure in the
    // second.
    for (const char* panel : {"Canvas/Pause", "Canvas/Pause2"}) {
        SCOPED_TRACE(panel);
        LevelWorld lw;
        lw.Play(0);
        Manager& m = lw.manager();
        // The panel is a C string, so it is wrapped in std::string to compare the text and not the
        // pointers.
        std::string(panel) == "Canvas/Pause" ? m.PauseGame() : m.PauseGame2();
        EXPECT_TRUE(lw.Active(panel));
        EXPECT_EQ(lw.world.TimeScale(), 0);
        EXPECT_EQ(lw.world.ListenerVolume(), 0);
        m.ResumeGame();
        // ResumeGame is not told which panel is open, so both must be closed whichever button
        // froze the game.
        EXPECT_FALSE(lw.Active("Canvas/Pause"));
        EXPECT_FALSE(lw.Active("Canvas/Pause2"));
        EXPECT_EQ(lw.world.TimeScale(), 1);
        EXPECT_EQ(lw.world.ListenerVolume(), 1);
    }
}

// ---------------------------------------------------------------- the task levels' complete sequence

class LevelCompleteTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelCompleteTest, StoresTheNextLevelsKeyAtOnceAndShowsThePanelTwoSecondsLater) {
    const int level = GetParam();
    const std::string key = "Level" + std::to_string(level + 1);
    LevelWorld lw;
    lw.Play(level);
    lw.manager().LevelCompleteMethod();
    // No time has passed since the call, so this proves the key is written before the wait and
    // survives a player leaving during it.
    EXPECT_EQ(lw.Setting(key), 1);
    EXPECT_FALSE(lw.Active("Canvas/CarUI"));
    lw.Seconds(1.9f);
    EXPECT_FALSE(lw.Active("Canvas/Complete"));
    // 1.9 s plus 0.15 s makes 2.05 s, just past the two-second wait; the slack absorbs frame
    // rounding.
    lw.Seconds(0.15f);
    EXPECT_TRUE(lw.Active("Canvas/Complete"));
    EXPECT_EQ(lw.world.TimeScale(), 0);
    EXPECT_EQ(lw.world.ListenerVolume(), 0);
    // Comparing the whole list also fails on a second completion or any stray log line.
    EXPECT_EQ(lw.world.LogLines(), std::vector<std::string>{"levelcomplete"});
    EXPECT_FALSE(lw.HasSetting("Level"));   // only the finish volumes raise "Level"
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelCompleteTest, ::testing::Values(0, 3, 9));   // 9 stores "Level10"

TEST(LevelCompletePause, PausingDuringTheWaitDelaysThePanelButTheKeyIsAlreadyStored) {
    LevelWorld lw;
    lw.Play(3);
    Manager& m = lw.manager();
    m.LevelCompleteMethod();
    lw.Seconds(1);
    m.PauseGame();
    // These five seconds must not count: the wait runs in game time, which stands still at time
    // scale 0. One second ran before the pause, so 0.9 s after resuming makes 1.9 s and the last
    // 0.15 s makes 2.05 s.
    lw.Seconds(5);
    EXPECT_FALSE(lw.Active("Canvas/Complete"));
    EXPECT_EQ(lw.Setting("Level4"), 1);
    m.ResumeGame();
    lw.Seconds(0.9f);
    EXPECT_FALSE(lw.Active("Canvas/Complete"));
    lw.Seconds(0.15f);
    EXPECT_TRUE(lw.Active("Canvas/Complete"));
}

// ---------------------------------------------------------------- finish volumes

struct FinishCase {
    int selected;
    int storedLevel;   // -1: no "Level" stored yet
    int delay;
    int expectedLevel;
};

class FinishVolumeTest : public ::testing::TestWithParam<FinishCase> {};

TEST_P(FinishVolumeTest, ShowsThePanelAfterTheDelayAndOnlyRaisesLevel) {
    const FinishCase c = GetParam();
    LevelWorld lw;
    // With -1 the key is left absent, not set to zero, so the case covers a player who has no
    // stored progress.
    if (c.storedLevel >= 0) lw.world.Settings().SetInt("Level", c.storedLevel);
    lw.Play(c.selected);
    lw.manager().LevelComplete(c.delay);
    EXPECT_TRUE(lw.world.FindPath("Env/Baby")->GetComponent<Animator>()->GetBool("cry"));
    lw.Seconds(c.delay - 0.1f);
    EXPECT_FALSE(lw.Active("Canvas/Complete"));
    lw.Seconds(0.15f);
    EXPECT_TRUE(lw.Active("Canvas/Complete"));
    EXPECT_EQ(lw.world.TimeScale(), 0);
    EXPECT_EQ(lw.world.ListenerVolume(), 0);
    EXPECT_EQ(lw.Setting("Level"), c.expectedLevel);
    // The two completion paths write different keys: LevelCompleteMethod stores "Level4" for level
    // 3, while a finish volume raises "Level" and must leave "Level4" alone.
    EXPECT_FALSE(lw.HasSetting("Level" + std::to_string(c.selected + 1)));
    EXPECT_EQ(lw.world.LogLines(), std::vector<std::string>{"levelcomplete"});
}

INSTANTIATE_TEST_SUITE_P(Cases, FinishVolumeTest,
                         ::testing::Values(FinishCase{3, -1, 1, 4},    // raised to SelectedLevel + 1
                                           FinishCase{0, -1, 5, 1},    // the "cooking" volume waits 5 s
                                           FinishCase{3, 7, 1, 7}));   // never lowered

// ---------------------------------------------------------------- failure and the ways out

TEST(LevelFail, HidesTheCarControlsFreezesAndShowsTheFailedPanel) {
    LevelWorld lw;
    lw.Play(1);
    // No time is advanced after this call, so every effect below has to happen inside LevelFail
    // itself.
    lw.manager().LevelFail();
    EXPECT_FALSE(lw.Active("Canvas/CarUI"));
    EXPECT_TRUE(lw.Active("Canvas/Failed"));
    EXPECT_EQ(lw.world.TimeScale(), 0);
    EXPECT_EQ(lw.world.ListenerVolume(), 0);
}

// One way out of the level: a Manager method without arguments, the time it takes and the scene
// index it must reach.
struct ExitCase {
    const char* name;
    void (Manager::*action)();
    float seconds;   // until the scene changes
    int scene;
};

class LevelExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(LevelExitTest, LoadsItsScene) {
    const ExitCase c = GetParam();
    LevelWorld lw;
    lw.Play(0);
    lw.manager().PauseGame();   // the buttons are pressed from a frozen panel
    (lw.manager().*c.action)();
    // The check brackets the change by 0.05 s on each side: for home the gameplay scene is still
    // loaded at 1.90 s and scene 2 is there by 2.00 s, although the button was pressed at time
    // scale 0.
    lw.Seconds(c.seconds - 0.05f);
    EXPECT_EQ(lw.world.SceneIndex(), kGamePlayScene);
    lw.Seconds(0.1f);
    EXPECT_EQ(lw.world.SceneIndex(), c.scene);
}

INSTANTIATE_TEST_SUITE_P(Buttons, LevelExitTest,
                         ::testing::Values(ExitCase{"levelSelection", &Manager::levelSelection, 0.05f, 3},
                                           ExitCase{"home", &Manager::home, 1.95f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelRestart, ReloadsTheGameplaySceneWithTheStoredLevel) {
    LevelWorld lw;
    lw.Play(5);
    // A non-zero counter makes the later check for 0 meaningful, since only a fresh Manager would
    // have reset it.
    lw.manager().TaskCounter = 3;
    level5newscript* before = level5newscript::instance.Get();
    ASSERT_NE(before, nullptr);
    lw.manager().restart();
    lw.Frames(3);   // the load, the timer's opening, the holder's first frame
    // The new scene's holder registered on its first frame; the old one is gone with its scene.
    EXPECT_EQ(level5newscript::instance.Get(), lw.Obj("Levels/Level5").GetComponent<level5newscript>());
    EXPECT_EQ(lw.world.SceneIndex(), kGamePlayScene);
    // The Manager is fetched again because the reload replaced the scene; a reference taken before
    // restart would belong to the old one.
    EXPECT_EQ(lw.manager().CurrentLevel, 5);
    EXPECT_EQ(lw.manager().TaskCounter, 0);
    EXPECT_EQ(lw.world.TimeScale(), 0);   // frozen on the objective again
}

TEST(LevelWakeUp, OnlyActiveSleepersGetTheirWakeupBool) {
    LevelWorld lw;
    lw.Play(2);
    lw.manager().wakupeveryone();
    EXPECT_TRUE(lw.world.FindPath("Env/Sleeper")->GetComponent<Animator>()->GetBool("wakeup"));
    EXPECT_FALSE(lw.world.FindPath("Env/Away")->GetComponent<Animator>()->GetBool("wakeup"));
}

// ---------------------------------------------------------------- the car

TEST(DriveButtons, DriveWhileDrivingAndExitOnFootDoNothing) {
    LevelWorld lw;
    lw.Play(1);
    Manager& m = lw.manager();
    m.DriveOutCar();   // already on foot
    lw.Frames(3);
    EXPECT_TRUE(lw.Active("Mother"));
    EXPECT_EQ(m.TaskCounter, 0);

    // DriveCar runs the task step from the marker in CurrentTrigger, so it has to be set before
    // boarding.
    m.CurrentTrigger = &lw.Obj(lw.Level("CarZone"));
    m.DriveCar();
    lw.Frames(3);
    EXPECT_FALSE(lw.Active("Mother"));
    EXPECT_TRUE(lw.Active("Car"));
    EXPECT_TRUE(lw.Active("CarCam"));
    EXPECT_FALSE(lw.Active("TPCam"));
    EXPECT_EQ(m.TaskCounter, 1);

    // M0 was lit by the first step. Pointing CurrentTrigger at it means a step run by mistake
    // would show, by switching M0 off and raising the counter to 2.
    m.CurrentTrigger = &lw.Obj(lw.Level("Markers/M0"));
    m.DriveCar();      // already driving: no second step
    lw.Frames(3);
    EXPECT_EQ(m.TaskCounter, 1);
    EXPECT_TRUE(lw.Active(lw.Level("Markers/M0")));
}

TEST(DriveButtons, BoardingInLevel2RunsNoStep) {
    LevelWorld lw;
    lw.Play(2);
    Manager& m = lw.manager();
    m.CurrentTrigger = &lw.Obj(lw.Level("Marker"));
    m.DriveCar();
    lw.Frames(3);
    EXPECT_TRUE(lw.Active("Car"));
    EXPECT_TRUE(lw.Active(lw.Level("Marker")));
    // Using a marker disables its collider before the object goes out, so an enabled collider
    // shows that no step even began.
    EXPECT_TRUE(lw.Obj(lw.Level("Marker")).GetComponent<BoxCollider>()->Enabled());
    EXPECT_EQ(m.TaskCounter, 0);
}

struct ExitCarCase {
    int level;
    bool runsStep;
};

class ExitCarTest : public ::testing::TestWithParam<ExitCarCase> {};

TEST_P(ExitCarTest, NextisLastKeepsDrivingAndTheStepRunsInTheExitLevels) {
    const ExitCarCase c = GetParam();
    // NextisLast decides only whether the mother gets out; whether the step runs depends on the
    // level, so both values must give the same counter change.
    for (bool nextIsLast : {false, true}) {
        SCOPED_TRACE(nextIsLast ? "NextisLast set" : "NextisLast clear");
        LevelWorld lw;
        lw.Play(c.level);
        Manager& m = lw.manager();
        m.CurrentTrigger = &lw.Obj(lw.Level(c.level == 9 ? "StartMarker" : "CarZone"));
        m.DriveCar();
        lw.Frames(3);
        // Boarding can itself run a step, so the baseline is read after it and only the exit's
        // step is counted.
        const int before = m.TaskCounter;
        m.NextisLast = nextIsLast;
        m.CurrentTrigger = &lw.Obj(lw.Level("Markers/M0"));
        m.DriveOutCar();
        // Level 9's step here plays an animation with a one-second wait and raises the counter
        // only afterwards, so a shorter time would miss it.
        lw.Seconds(1.2f);
        EXPECT_EQ(lw.Active("Mother"), !nextIsLast);
        EXPECT_EQ(lw.Active("Car"), nextIsLast);
        EXPECT_EQ(lw.Active("CarCam"), nextIsLast);
        EXPECT_EQ(lw.Active("TPCam"), !nextIsLast);
        EXPECT_EQ(m.TaskCounter, before + (c.runsStep ? 1 : 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ExitCarTest,
                         ::testing::Values(ExitCarCase{0, true}, ExitCarCase{3, true}, ExitCarCase{8, true},
                                           ExitCarCase{9, true}, ExitCarCase{1, false}, ExitCarCase{7, false}));

// ---------------------------------------------------------------- boxes

TEST(Boxes, PickUpThenDropPutsTheBoxDownWhereItsPlaceStands) {
    LevelWorld lw;
    lw.Play(2);
    Manager& m = lw.manager();
    // The count picks the numbered pair of places, here Boxes/Pick1 and Boxes/Drop1.
    m.BoxGrabCount = 1;
    m.PickUpBox();
    EXPECT_EQ(m.PlayerAnim->state, "PickupBox");
    lw.Seconds(0.75f);
    EXPECT_FALSE(m.Carrying);
    lw.Seconds(0.1f);
    EXPECT_TRUE(m.Carrying);
    EXPECT_TRUE(lw.Active("Mother/Box"));
    EXPECT_FALSE(lw.Active("Boxes/Pick1"));
    EXPECT_TRUE(lw.Active("Boxes/Drop1"));

    // The reference is taken now because the drop detaches the box from Drop1, after which this
    // path no longer leads to it.
    SceneObject& box = lw.Obj("Boxes/Drop1/Box");
    m.DropBox();
    EXPECT_FALSE(m.Carrying);   // at once
    EXPECT_EQ(m.PlayerAnim->state, "Dropbox");
    lw.Seconds(0.85f);
    EXPECT_FALSE(lw.Active("Mother/Box"));
    EXPECT_EQ(box.Parent(), nullptr);   // left standing in the world
    // Drop1 is switched off at the end of the drop, so the box stays visible only because it was
    // unparented.
    EXPECT_TRUE(box.ActiveInHierarchy());
    EXPECT_EQ(box.Position(), Vec3(2, 0.5f, -8));
    // ActiveSelf is checked because Drop1 is off too, which would make any child look inactive in
    // the hierarchy.
    EXPECT_FALSE(lw.Obj("Boxes/Drop1/Outline").ActiveSelf());
    EXPECT_FALSE(lw.Active("Boxes/Drop1"));
    EXPECT_EQ(m.BoxDropCount, 1);
    EXPECT_FALSE(lw.HasSetting("Level3"));
}

TEST(Boxes, TheThirdDropCompletesTheLevelWhateverTheBoxNumbers) {
    // The second list repeats box 0, so completion must depend on the number of drops and not on
    // three different boxes.
    for (std::vector<int> boxes : {std::vector<int>{0, 1, 2}, std::vector<int>{0, 0, 1}}) {
        SCOPED_TRACE(::testing::PrintToString(boxes));
        LevelWorld lw;
        lw.Play(2);
        Manager& m = lw.manager();
        for (size_t i = 0; i < boxes.size(); ++i) {
            // Checked before each drop, so the key is shown to be missing after zero, one and two
            // drops.
            EXPECT_FALSE(lw.HasSetting("Level3"));
            m.BoxGrabCount = boxes[i];
            m.DropBox();
            // Each drop is given time to finish, at about 0.8 s, before the next one starts.
            lw.Seconds(0.85f);
        }
        EXPECT_EQ(m.BoxDropCount, 3);
        EXPECT_EQ(lw.Setting("Level3"), 1);
        EXPECT_EQ(lw.world.LogLines(), std::vector<std::string>{"Level Complete"});
        lw.Seconds(2.05f);
        EXPECT_TRUE(lw.Active("Canvas/Complete"));
        // The log already holds "Level Complete" from the third drop, so this looks for the line
        // instead of comparing the whole list.
        EXPECT_TRUE(Contains(lw.world.LogLines(), "levelcomplete"));
    }
}

}  // namespace
}  // namespace bd::test
