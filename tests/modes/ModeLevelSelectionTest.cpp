// The forest and train level selection screens, on the fixture build of tests/fixtures/modes: what a
// fresh install and a later visit show, choosing a level, play, free mode, unlock-all and the back key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modes/ModeLevelSelection.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"
#include "tests/modes/ModesFixture.h"

namespace bd::test {
namespace {

struct Screen {
    const char* scene;
    const char* allUnlockedKey;
    const char* countKey;
    const char* chosenKey;
    const char* gameMode;     // the scene's GameMode
    bool logsUnlockFlag;      // the forest screen logs the all-unlocked flag on its first frame
};

const Screen kForest{"Forest Levels", "TrafficModeAllLevelsUnlocked", "ForestLevelUnlocked", "forestLevelNumber", "Forest Course", true};
const Screen kTrain{"Train Levels", "TrainModeAllLevelsUnlocked", "TrainLevelUnlocked", "TrainLevelNumber", "Train Course", false};

class SelectionTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        content = JsonContent::Open(std::string(BUSYDAY_TEST_FIXTURES) + "/modes");
        world.SetSceneSource(content);
    }
    // Loads the screen and runs its first frame.
    ModeLevelSelection& Visit(const Screen& s) {
        world.LoadSceneNow(content->SceneIndex(s.scene));
        logSeen = world.LogLines().size();
        world.Tick(1 / 60.f);
        return *world.Find("Screen")->GetComponent<ModeLevelSelection>();
    }
    std::vector<bool> Flags(const char* child) const {
        std::vector<bool> out;
        for (int i = 1; i <= 4; ++i) out.push_back(world.FindPath("Canvas/Levels/Level " + std::to_string(i) + "/" + child)->ActiveSelf());
        return out;
    }
    bool Active(const std::string& path) const { return world.FindPath(path)->ActiveSelf(); }
    AudioSource& Source(const char* name) const { return *world.FindPath(std::string("Sounds/") + name)->GetComponent<AudioSource>(); }
    std::vector<std::string> NewLog() {
        std::vector<std::string> out(world.LogLines().begin() + static_cast<long>(logSeen), world.LogLines().end());
        logSeen = world.LogLines().size();
        return out;
    }
    std::string SceneAfterFrame() {
        world.Tick(1 / 60.f);
        return world.SceneName();
    }

    std::shared_ptr<JsonContent> content;
    size_t logSeen = 0;
};

class BothScreens : public SelectionTest, public ::testing::WithParamInterface<Screen> {};

// Catches a count default other than 1, covers not put back, the unlock-all button hidden on a
// fresh install, the loading overlay left up, and no menu music.
TEST_P(BothScreens, FreshInstallOpensOneLevelAndOffersUnlockAll) {
    const Screen& s = GetParam();
    ModeLevelSelection& screen = Visit(s);
    EXPECT_EQ(Flags("Lock"), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(Flags("Selected"), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(Active("Canvas/Levels"));
    EXPECT_TRUE(Active("Canvas/Unlock All"));
    EXPECT_FALSE(Active("Canvas/Loading"));
    EXPECT_EQ(screen.totalUnlockedLevel, 1);
    EXPECT_EQ(Source("Music").clip, "menu music");
    EXPECT_TRUE(Source("Music").playing);
    EXPECT_EQ(NewLog(), s.logsUnlockFlag ? std::vector<std::string>{"0"} : std::vector<std::string>{});
    EXPECT_TRUE(world.ErrorLines().empty());
}

// Catches unlock-all that is not stored, a button that comes back, covers put back on the next visit.
TEST_P(BothScreens, UnlockAllThenANewVisitShowsNoCover) {
    const Screen& s = GetParam();
    Visit(s).UnlockButtonClicked();
    EXPECT_EQ(Flags("Lock"), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(Active("Canvas/Unlock All"));
    EXPECT_EQ(world.Settings().GetInt(s.allUnlockedKey), 1);
    EXPECT_EQ(Source("Effects").playCount, 0) << "unlock-all makes no click";

    Visit(s);
    EXPECT_FALSE(Active("Canvas/Unlock All"));
    EXPECT_EQ(Flags("Lock"), (std::vector<bool>{false, false, false, false}));
    EXPECT_TRUE(Active("Canvas/Levels"));
    EXPECT_EQ(NewLog(), s.logsUnlockFlag ? std::vector<std::string>{"1"} : std::vector<std::string>{});
}

// Catches covers opened past the count, past the end of the list, or for a count of 0 or less.
TEST_P(BothScreens, TheStoredCountOpensThatManyLevels) {
    const Screen& s = GetParam();
    struct Case {
        int count;
        std::vector<bool> locks;
    } cases[] = {{3, {false, false, false, true}}, {0, {true, true, true, true}}, {-2, {true, true, true, true}},
                 {4, {false, false, false, false}}, {9, {false, false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        world.Settings().SetInt(s.countKey, c.count);
        EXPECT_EQ(Visit(s).totalUnlockedLevel, c.count);
        EXPECT_EQ(Flags("Lock"), c.locks);
    }
    EXPECT_TRUE(world.ErrorLines().empty());
}

// Catches a marker off by one, markers left on from an earlier choice, an index with no marker
// that is not stored or that breaks the screen, and a choice without its click.
TEST_P(BothScreens, ChoosingALevelMarksItAndStoresIt) {
    const Screen& s = GetParam();
    ModeLevelSelection& screen = Visit(s);
    struct Case {
        int index;
        std::vector<bool> markers;
    } cases[] = {{3, {false, false, true, false}}, {1, {true, false, false, false}}, {0, {false, false, false, false}},
                 {4, {false, false, false, true}}, {5, {false, false, false, false}}};
    int clicks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        GameConstant::sceneToLoad = "elsewhere";
        screen.forestLevelClicked(c.index);
        EXPECT_EQ(Flags("Selected"), c.markers);
        EXPECT_EQ(world.Settings().GetInt(s.chosenKey, -1), c.index);
        EXPECT_EQ(GameConstant::sceneToLoad, s.gameMode);
        EXPECT_EQ(Source("Effects").playCount, ++clicks);
        EXPECT_EQ(Source("Effects").clip, "click");
    }
    EXPECT_TRUE(world.ErrorLines().empty());
}

// Catches a back key that is ignored, logs the wrong text, or leaves for another scene.
TEST_P(BothScreens, BackKeyLeavesForTheMainMenu) {
    Visit(GetParam());
    NewLog();
    world.GetInput().Press(Key::Escape);
    EXPECT_EQ(SceneAfterFrame(), "MainMenu");
    EXPECT_EQ(NewLog(), std::vector<std::string>{"Escape button pressed and game is quit "});
}

// Catches buttons bound to the wrong scenes and home without its click.
TEST_P(BothScreens, HomeAndModeButtons) {
    ModeLevelSelection& screen = Visit(GetParam());
    screen.BackToModeSelection();
    EXPECT_FALSE(Active("Canvas/Levels"));
    screen.ForestLevelClicked();
    EXPECT_TRUE(Active("Canvas/Levels"));
    screen.Home();
    EXPECT_EQ(Source("Effects").playCount, 1);
    EXPECT_EQ(SceneAfterFrame(), "MainMenu");
    Visit(GetParam()).GAmeMode();
    EXPECT_EQ(SceneAfterFrame(), "Mode Selection Menu");
}

INSTANTIATE_TEST_SUITE_P(Screens, BothScreens, ::testing::Values(kForest, kTrain),
                         [](const auto& info) { return info.param.logsUnlockFlag ? "Forest" : "Train"; });

// Where play and free mode lead: the forest screen plays "GamePlayForest" whatever was chosen; the
// train screen plays the last choice's scene, or whatever the hand-over holds without a choice.
struct StartCase {
    const char* name;
    const Screen* screen;
    int choose;                  // 0: no level tapped
    const char* sceneBefore;     // GameConstant.sceneToLoad before the visit
    bool freeMode;
    const char* loads;
    const char* sceneToLoadAfter;
};

const StartCase kStarts[] = {
    {"ForestPlayWithChoice", &kForest, 2, "GamePlayForest", false, "GamePlayForest", "Forest Course"},
    {"ForestPlayWithoutChoice", &kForest, 0, "Train Course", false, "GamePlayForest", "Train Course"},
    {"ForestFree", &kForest, 2, "GamePlayForest", true, "GamePlayForest", "GamePlayForest"},
    {"TrainPlayWithChoice", &kTrain, 3, "GamePlayForest", false, "Train Course", "Train Course"},
    {"TrainPlayWithoutChoiceAtStartUp", &kTrain, 0, "GamePlayForest", false, "GamePlayForest", "GamePlayForest"},
    {"TrainPlayWithoutChoiceAfterAnother", &kTrain, 0, "Forest Course", false, "Forest Course", "Forest Course"},
    {"TrainFree", &kTrain, 3, "GamePlayForest", true, "Train_Mode", "GamePlayForest"},
};

class StartTest : public SelectionTest, public ::testing::WithParamInterface<StartCase> {};

// Catches the wrong scene started, the free-mode flag not set or not cleared, and no loading overlay.
TEST_P(StartTest, PlayAndFreeModeStartTheirScene) {
    const StartCase& c = GetParam();
    GameConstant::sceneToLoad = c.sceneBefore;
    GameConstant::IsFreeMode = !c.freeMode;
    ModeLevelSelection& screen = Visit(*c.screen);
    if (c.choose) screen.forestLevelClicked(c.choose);
    int clicksBefore = Source("Effects").playCount;
    if (c.freeMode) screen.FreeMode();
    else screen.playuttonlicked();
    EXPECT_TRUE(Active("Canvas/Loading"));
    EXPECT_EQ(Source("Effects").playCount, clicksBefore + 1);
    EXPECT_EQ(GameConstant::IsFreeMode, c.freeMode);
    EXPECT_EQ(SceneAfterFrame(), c.loads);
    EXPECT_EQ(GameConstant::sceneToLoad, c.sceneToLoadAfter);
    EXPECT_TRUE(world.ErrorLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Starts, StartTest, ::testing::ValuesIn(kStarts), [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bd::test
