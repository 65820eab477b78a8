// Putting the mother on the spot of the marker she used: x and z from the spot, her own height, the
// spot's heading and roll without its tilt; the stand-in spot of the first task; missing markers.
#include <gtest/gtest.h>

#include <cmath>

#include "LevelFixture.h"
#include "level/level1newscript.h"
#include "level/level5newscript.h"

namespace bd::test {
namespace {

struct PlacementCase {
    const char* name;
    int level;
    int steps;              // steps run before the one that places her
    int emptiedMarker;      // Level_Checkpoints element emptied before that step; -1 none
    const char* expectedOn; // where she ends up (x, z, heading), below the level's root
    Vec3 expectedEuler;
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, TheMotherStandsOnTheSpotAtHerOwnHeight) {
    const PlacementCase c = GetParam();
    LevelWorld lw;
    lw.Play(c.level);
    Manager& m = lw.manager();
    SceneObject& mother = lw.Obj("Mother");
    mother.SetPosition(Vec3(-7, 1.25f, 4));
    mother.SetEulerAngles(Vec3(0, 10, 0));
    for (int k = 0; k < c.steps; ++k) {
        lw.Press(lw.Level(k == 0 ? "StartMarker" : "Markers/M" + std::to_string(k - 1)));
        lw.Seconds(1.2f);
    }
    const std::string used = c.steps == 0 ? "StartMarker" : "Markers/M" + std::to_string(c.steps - 1);
    if (c.emptiedMarker >= 0) level5newscript::instance->Level_Checkpoints.at(c.emptiedMarker) = nullptr;
    const Vec3 before = mother.Position();
    lw.Press(lw.Level(used));
    lw.Frames(1);

    const SceneObject& spot = lw.Obj(lw.Level(c.expectedOn));
    EXPECT_NEAR(mother.Position().x, spot.Position().x, 1e-4);
    EXPECT_NEAR(mother.Position().y, before.y, 1e-4);
    EXPECT_NEAR(mother.Position().z, spot.Position().z, 1e-4);
    const Vec3 e = mother.EulerAngles();
    EXPECT_NEAR(e.x, c.expectedEuler.x, 1e-2);
    EXPECT_NEAR(e.y, c.expectedEuler.y, 1e-2);
    EXPECT_NEAR(e.z, c.expectedEuler.z, 1e-2);
    EXPECT_NEAR(mother.Up().y, std::cos(c.expectedEuler.z * 3.14159265f / 180), 1e-4);   // upright but for the roll
    EXPECT_EQ(m.TaskCounter, c.steps);   // placed at once, before the animation's wait
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacementTest,
    ::testing::Values(PlacementCase{"Level4FirstTaskOnTheStandIn", 4, 0, -1, "VF_checkpoint", Vec3(0, 45, 0)},
                      // The marker is pitched 30 degrees and turned 90: she stands upright, facing 90.
                      PlacementCase{"Level9SecondTaskOnMarker0", 9, 1, -1, "Markers/M0", Vec3(0, 90, 0)},
                      PlacementCase{"Level5EmptyMarkerFallsBackToTheStandIn", 5, 1, 0, "VF_checkpoint", Vec3(0, 200, 0)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Placement, MarketArrivalTakesTheSpawnsPlaceHeadingAndRollButNotItsTilt) {
    LevelWorld lw;
    lw.Play(3);
    SceneObject& mother = lw.Obj("Mother");
    const float height = mother.Position().y;
    lw.Press(lw.Level("CarZone"));
    lw.Frames(2);
    lw.Press(lw.Level("Markers/M0"));
    lw.Frames(1);
    const SceneObject& spawn = lw.Obj(lw.Level("MarketMomSpawn"));   // at height 7, rotated (20, 135, 10)
    EXPECT_TRUE(lw.Active(lw.Level("MarketCar")));
    EXPECT_NEAR(mother.Position().x, spawn.Position().x, 1e-4);
    EXPECT_NEAR(mother.Position().y, height, 1e-4);
    EXPECT_NEAR(mother.Position().z, spawn.Position().z, 1e-4);
    EXPECT_NEAR(mother.EulerAngles().x, 0, 1e-2);
    EXPECT_NEAR(mother.EulerAngles().y, 135, 1e-2);
    EXPECT_NEAR(mother.EulerAngles().z, 10, 1e-2);
}

TEST(Placement, AMissingMarkerInALevelWithoutStandInLeavesHerInPlaceAndTheStepGoesOn) {
    LevelWorld lw;
    lw.Play(0);
    SceneObject& mother = lw.Obj("Mother");
    lw.Press(lw.Level("CarZone"));
    lw.Frames(2);
    lw.Press(lw.Level("Markers/M0"));
    lw.Frames(2);
    level1newscript::instance->Level_Checkpoints.at(1) = nullptr;   // the marker step 2 stands on
    const Vec3 before = mother.Position();
    lw.Press(lw.Level("Markers/M1"));
    lw.Seconds(0.2f);
    EXPECT_EQ(mother.Position(), before);
    EXPECT_EQ(lw.manager().PlayerAnim->state, "sit chair");
    EXPECT_EQ(lw.Setting("Level1"), 1);
    ASSERT_EQ(lw.world.ErrorLines().size(), 1u);
    EXPECT_NE(lw.world.ErrorLines()[0].find("no task marker 1"), std::string::npos) << lw.world.ErrorLines()[0];
}

}  // namespace
}  // namespace bd::test
