// A stored "SelectedLevel" outside the ten story levels (an old or damaged store) is mended to the
// first level with one log line before the level's scripts read it, instead of an error every frame.
#include <algorithm>

#include "level/Manager.h"
#include "tests/gameplay/GameplayWorld.h"

namespace bd::test {
namespace {

class StoredLevel : public GameplayWorld {};

TEST_F(StoredLevel, OutsideTheTenIsPlayedAsTheFirstWithOneLogLine) {
    for (int stored : {10, -1, 2147483647}) {
        SCOPED_TRACE(stored);
        const size_t logBefore = world.LogLines().size(), errorsBefore = world.ErrorLines().size();
        Open(stored);
        Frames(30);
        EXPECT_EQ(world.Settings().GetInt("SelectedLevel", 99), 0);
        EXPECT_EQ(Get<Manager>("GameManager").CurrentLevel, 0);
        EXPECT_TRUE(Obj("Levels/Level0").ActiveSelf());
        std::vector<std::string> log(world.LogLines().begin() + logBefore, world.LogLines().end());
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "SelectedLevel " + std::to_string(stored) + " is not a story level; the first level is played"),
                  1);
        EXPECT_EQ(world.ErrorLines().size(), errorsBefore) << world.ErrorLines().back();
    }
}

}  // namespace
}  // namespace bd::test
