// The complete and failed panels of the real gameplay scene take every touch outside themselves (the
// HUD's Pause and Help cannot reopen the game under them), and a completed level never fails.
#include "level/LevelHandler.h"
#include "level/Manager.h"
#include "tests/gameplay/GameplayWorld.h"

namespace bd::test {
namespace {

const char* const kHud[] = {"Canvas/PauseButton", "Canvas/HelpButton"};

class EndPanels : public GameplayWorld {
protected:
    void SetUp() override {
        Open(0);
        ASSERT_TRUE(Press("Canvas/Objectives/OK"));
        for (const char* b : kHud) EXPECT_TRUE(Pressable(b)) << b << " while playing";
    }
    Manager& manager() { return Get<Manager>("GameManager"); }
    LevelHandler& handler() { return Get<LevelHandler>("Levels"); }
};

TEST_F(EndPanels, TheCompletePanelTakesTheHudsTouchesAndTheCountdownCanNoLongerFailTheLevel) {
    manager().LevelCompleteMethod();
    Seconds(1);
    handler().currentLevelTime = 1;   // runs out during the complete sequence's two seconds
    Seconds(1.5);
    ASSERT_TRUE(Obj("Canvas/Complete").ActiveInHierarchy());
    for (const char* b : kHud) EXPECT_FALSE(Pressable(b)) << b << " under the complete panel";
    EXPECT_TRUE(Pressable("Canvas/Complete/Next"));
    // Whatever starts the time again under the panel, the level stays completed.
    manager().ResumeGame();
    Seconds(3);
    EXPECT_FALSE(Obj("Canvas/Failed").ActiveInHierarchy());
    EXPECT_TRUE(Obj("Canvas/Complete").ActiveInHierarchy());
    manager().LevelFail();
    EXPECT_FALSE(Obj("Canvas/Failed").ActiveInHierarchy());
    EXPECT_EQ(world.Settings().GetInt("Level1"), 1);
}

TEST_F(EndPanels, TheFailedPanelTakesTheHudsTouchesUntilTheRevive) {
    world.GetDevice().internetReachable = true;
    handler().currentLevelTime = 1;
    Seconds(2.5);
    ASSERT_TRUE(Obj("Canvas/Failed").ActiveInHierarchy());
    EXPECT_EQ(world.TimeScale(), 0);
    for (const char* b : kHud) EXPECT_FALSE(Pressable(b)) << b << " under the failed panel";
    ASSERT_TRUE(Press("Canvas/Failed/Revive"));
    EXPECT_FALSE(Obj("Canvas/Failed").ActiveInHierarchy());
    for (const char* b : kHud) EXPECT_TRUE(Pressable(b)) << b << " after the revive";
    EXPECT_EQ(world.ErrorLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace bd::test
