// The story level selection: which buttons the stored keys unlock, and what a pick stores.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "frontend/LevelSelection.h"
#include "frontend/TheLoadingScript.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Slider.h"
#include "tests/frontend/FrontendFixture.h"

namespace bd::test {
namespace {

class LevelSelectionTest : public FrontendTest {
protected:
    static constexpr int kLockedButtons = 9;   // levels 2 to 10; the first level's button is always open

    // The screen with its nine locked buttons (image off, not interactable, lock icon as child 1)
    // and a loading panel that loads the gameplay scene.
    LevelSelection& MakeScreen() {
        World::BuildScope scope(world);
        auto& screen = Make("Level Selection").AddComponent<LevelSelection>();
        for (int i = 0; i < kLockedButtons; ++i) {
            SceneObject& b = Make("Level " + std::to_string(i + 2));
            b.AddComponent<Image>().SetEnabled(false);
            b.AddComponent<Button>().interactable = false;
            Make("Number", &b);
            Make("Lock", &b);
            screen.LevelButtons.push_back(b);
        }
        SceneObject& panel = Make("Loading", nullptr, false);
        auto& bar = panel.AddComponent<TheLoadingScript>();
        bar.loadingslider = panel.AddComponent<Slider>();
        bar.SceneIndex = 4;
        screen.Loading = panel;
        return screen;
    }
    static bool Unlocked(const Ref<SceneObject>& b) {
        bool image = b->GetComponent<Image>()->Enabled();
        bool button = b->GetComponent<Button>()->interactable;
        bool lockShown = b->GetChild(1).ActiveSelf();
        EXPECT_TRUE(image == button && button == !lockShown) << b->Name() << " is half unlocked";
        return button;
    }
};

// Catches keys read as a highest-level mark, values other than 1 treated as unlocked, positions
// shifted by one, and unlock keys written by the screen.
TEST_F(LevelSelectionTest, EachButtonOpensOnItsOwnKeyHoldingExactlyOne) {
    struct Case {
        const char* name;
        std::map<std::string, int> stored;
        std::vector<int> unlocked;   // positions in LevelButtons, from 0
    } const cases[] = {
        {"fresh install", {}, {}},
        {"Level3 without Level2", {{"Level3", 1}}, {2}},
        {"a value of 2", {{"Level1", 2}}, {}},
        {"first two", {{"Level1", 1}, {"Level2", 1}}, {0, 1}},
        {"all ten", {{"Level1", 1}, {"Level2", 1}, {"Level3", 1}, {"Level4", 1}, {"Level5", 1}, {"Level6", 1},
                     {"Level7", 1}, {"Level8", 1}, {"Level9", 1}, {"Level10", 1}}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"the finish mark and a padded key", {{"Level", 5}, {"Level05", 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Settings().DeleteAll();
        for (auto& [key, value] : c.stored) world.Settings().SetInt(key, value);
        auto& screen = MakeScreen();
        Tick();
        std::vector<int> unlocked;
        for (int i = 0; i < kLockedButtons; ++i)
            if (Unlocked(screen.LevelButtons[static_cast<size_t>(i)])) unlocked.push_back(i);
        EXPECT_EQ(unlocked, c.unlocked);
        EXPECT_EQ(world.Settings().All().size(), c.stored.size()) << "the screen writes no keys";
        world.Destroy(screen.Object());
        Tick();
    }
    EXPECT_FALSE(HasErrors()) << Errors();
}

// Catches a screen left frozen or muted by a paused, completed or failed level, or one that asks
// for the wrong placement or asks again every frame.
TEST_F(LevelSelectionTest, TheFirstFrameRestoresTimeAndSoundAndRequestsPlacementOne) {
    ToplarkSdk& ads = AddAdFacade();
    world.SetTimeScale(0);
    world.SetListenerVolume(0);
    MakeScreen();
    Tick(3);
    EXPECT_FLOAT_EQ(world.TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(world.ListenerVolume(), 1.0f);
    EXPECT_EQ(ads.SequenceCount(1), 1);
    EXPECT_EQ(ads.SequenceCount(0) + ads.SequenceCount(2), 0);
    EXPECT_FALSE(HasErrors()) << "hiding a banner that was never made does nothing\n" << Errors();
}

// Catches a pick that loads at once, a first pick that wins, or a second panel started by the second pick.
TEST_F(LevelSelectionTest, TwoQuickPicksStoreTheSecondAndOnePanelLoadsTheGameplay) {
    auto& screen = MakeScreen();
    Tick();
    screen.selectlevel(3);
    EXPECT_EQ(Setting("SelectedLevel"), 3);
    EXPECT_TRUE(screen.Loading->ActiveSelf());
    Tick();
    screen.selectlevel(5);
    EXPECT_EQ(Setting("SelectedLevel"), 5);
    EXPECT_EQ(TheLoadingScript::instance.Get(), screen.Loading->GetComponent<TheLoadingScript>());
    Tick(120);   // 1.875 s: the bar has not finished
    EXPECT_EQ(world.SceneIndex(), -1);
    EXPECT_GT(screen.Loading->GetComponent<Slider>()->value, 0.0f) << "the bar started by the first pick runs on";
    Tick(20);
    EXPECT_EQ(world.SceneIndex(), 4);
    EXPECT_EQ(Setting("SelectedLevel"), 5);
}

TEST_F(LevelSelectionTest, BackLoadsThePlayerSelectionSceneWithTheSpace) {
    auto& screen = MakeScreen();
    Tick();
    screen.backtoMainMenu();
    Tick();
    EXPECT_EQ(world.SceneName(), "Player Selection");
}

// Catches a broken button element stopping the screen silently or crashing it.
TEST_F(LevelSelectionTest, AButtonWithoutItsLockIconEndsTheUnlockPassWithOneErrorLine) {
    world.Settings().SetInt("Level1", 1);
    world.Settings().SetInt("Level2", 1);
    auto& screen = MakeScreen();
    SceneObject& broken = Make("Broken");
    broken.AddComponent<Image>();
    broken.AddComponent<Button>().interactable = false;
    Make("Number", &broken);
    screen.LevelButtons[0] = broken;
    Tick();
    ASSERT_EQ(world.ErrorLines().size(), 1u) << Errors();
    EXPECT_NE(world.ErrorLines()[0].find("LevelSelection"), std::string::npos);
    EXPECT_FALSE(screen.LevelButtons[1]->GetComponent<Button>()->interactable) << "the pass ended at the broken one";
}

}  // namespace
}  // namespace bd::test
