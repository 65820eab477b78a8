// The fake loading bar: its fixed steps in scaled time, the index read at the end, and a panel
// opened while the game is frozen.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "frontend/TheLoadingScript.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Slider.h"

namespace bd::test {

// Writes down every value the bar shows, after the routines of each frame and before a scene load.
struct Shown {
    double time;
    float value;
};
std::vector<Shown>* g_shown = nullptr;

class SliderWatch : public Script {
public:
    float last = -1;
    void OnAfterFrame() override {
        float v = Object().GetComponent<Slider>()->value;
        if (v != last && g_shown) g_shown->push_back({GetWorld().GameTime(), v});
        last = v;
    }
};
REGISTER_SCRIPT(SliderWatch, BD_FIELDS(), BD_METHODS())

namespace {

class LoadingBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_shown = &shown;
        lw.Open(kNoSelection, kLoadingScene);
        panel = &lw.Obj("Canvas/Panel");
        panel->AddComponent<SliderWatch>();
    }
    void TearDown() override { g_shown = nullptr; }
    // Activates the panel and runs its first frame; returns the game time the bar started at.
    double Start() {
        panel->SetActive(true);
        lw.Frames(1);
        return lw.world.GameTime();
    }
    void RunUntilLoaded(int maxFrames = 600) {
        for (int i = 0; i < maxFrames && lw.world.SceneIndex() == kLoadingScene; ++i) lw.Frames(1);
    }
    LevelWorld lw;
    SceneObject* panel = nullptr;
    std::vector<Shown> shown;
};

TEST_F(LoadingBarTest, ShowsNineTenthsFiftyMillisecondsApartAndLoadsRightAfterNineTenths) {
    const double start = Start();
    EXPECT_EQ(TheLoadingScript::instance.Get(), panel->GetComponent<TheLoadingScript>());
    RunUntilLoaded();
    EXPECT_EQ(lw.world.SceneIndex(), 3);
    // The scene's own value first, then 0.1 .. 0.9; never 1.
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_FLOAT_EQ(shown[0].value, 0.05f);
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shown[i].value, 0.1 * i, 1e-6);
        EXPECT_NEAR(shown[i].time - start, 1.5 + 0.05 * i, kDt + 1e-6);
    }
    EXPECT_NEAR(lw.world.GameTime() - start, 1.95, kDt + 1e-6);   // loaded in the step that showed 0.9
}

TEST_F(LoadingBarTest, AtFramesOfFiftyMillisecondsEveryStepLandsOnItsOwnFrame) {
    // 0.05 s frames sum to a hair under or over each step's time; each step still takes exactly
    // one frame, and the bar loads 1.95 s (39 frames) after its start, not a frame later.
    panel->SetActive(true);
    lw.world.Tick(0.05);
    const double start = lw.world.GameTime();
    int frames = 0;
    while (lw.world.SceneIndex() == kLoadingScene && frames < 100) {
        lw.world.Tick(0.05);
        ++frames;
    }
    EXPECT_EQ(frames, 39);
    ASSERT_EQ(shown.size(), 10u);
    for (int i = 1; i <= 9; ++i) EXPECT_NEAR(shown[i].time - start, 1.5 + 0.05 * i, 1e-9) << "step " << i;
}

TEST_F(LoadingBarTest, TheIndexIsReadWhenTheBarIsFull) {
    Start();
    lw.Seconds(1);
    TheLoadingScript::instance->SceneIndex = 2;
    RunUntilLoaded();
    EXPECT_EQ(lw.world.SceneIndex(), 2);
}

TEST_F(LoadingBarTest, APanelOpenedWhileFrozenWaitsForTheTimeScale) {
    lw.world.SetTimeScale(0);
    Start();
    lw.Seconds(5);
    EXPECT_EQ(lw.world.SceneIndex(), kLoadingScene);
    EXPECT_FLOAT_EQ(panel->GetComponent<Slider>()->value, 0.05f);
    lw.world.SetTimeScale(1);
    const double resumed = lw.world.GameTime();
    RunUntilLoaded();
    EXPECT_EQ(lw.world.SceneIndex(), 3);
    EXPECT_NEAR(lw.world.GameTime() - resumed, 1.95, 2 * kDt);
}

}  // namespace
}  // namespace bd::test
