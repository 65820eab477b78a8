// The objectives panel types its level's objective out as it opens, one character a frame, while the
// level waits frozen for the player's OK.
#include "level/LevelHandler.h"
#include "platform/engine/Text.h"
#include "tests/gameplay/GameplayWorld.h"

namespace bd::test {
namespace {

class ObjectivesPanel : public GameplayWorld {};

TEST_F(ObjectivesPanel, TypesTheObjectiveOutWhileTheLevelIsFrozen) {
    for (int level : {0, 7}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Open(level);
        const std::string objective = Get<LevelHandler>("Levels").objectives.at(level);
        const std::string& shown = Get<Text>("Canvas/Objectives/Text").text;
        ASSERT_GT(objective.size(), 10u);
        EXPECT_EQ(world.TimeScale(), 0);
        EXPECT_LT(shown.size(), 4u) << "typed from the start, not shown whole";
        EXPECT_EQ(objective.compare(0, shown.size(), shown), 0) << shown;
        Frames(static_cast<int>(objective.size()));
        EXPECT_EQ(shown, objective);
        EXPECT_EQ(world.ErrorLines(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace bd::test
