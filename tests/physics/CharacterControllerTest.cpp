#include <gtest/gtest.h>

#include <cmath>

#include "tests/physics/PhysicsFixture.h"

namespace bd::test {
namespace {

using CharacterControllerTest = PhysicsFixture;

float Feet(const CharacterController& cc) { return cc.Object().Position().y; }

// Walks forward with a little gravity each move, as the avatar's motor does.
void Walk(CharacterController& cc, int moves, Vec3 perMove = {0, -0.05f, 0.1f}) {
    for (int i = 0; i < moves; ++i) cc.Move(perMove);
}

TEST_F(CharacterControllerTest, WalksOnFlatGround) {
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    Walk(cc, 60);
    ExpectNear(cc.Object().Position(), {0, 0, 6}, 0.05f);
    EXPECT_TRUE(cc.isGrounded);
}

// A plank rising along +Z from z = 1 at `degrees`; its top surface is at y = 0 where it starts.
void Ramp(World& w, float degrees) {
    float t = degrees * mathf::Deg2Rad;
    Vec3 along(0, std::sin(t), std::cos(t)), up(0, std::cos(t), -std::sin(t));
    SceneObject& o = w.CreateObject("Ramp");
    o.SetRotation(Quat::Euler(-degrees, 0, 0));
    o.SetPosition(Vec3(0, 0, 1) + along * 5 - up * 0.1f);
    o.AddComponent<BoxCollider>().size = {4, 0.2f, 10};
}

struct SlopeCase {
    float degrees;
    bool climbs;
};

class SlopeTest : public PhysicsFixture, public testing::WithParamInterface<SlopeCase> {};

// Catches slopes under the limit that block, and steep ones climbed in step-sized bites.
TEST_P(SlopeTest, ClimbsOnlyUnderTheSlopeLimit) {
    SlopeCase c = GetParam();
    Ramp(world, c.degrees);
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    Walk(cc, 60);
    Vec3 p = cc.Object().Position();
    if (c.climbs) {
        EXPECT_GT(p.z, 3.0f);
        // On the plank: its surface at this z, give or take the rounded foot and the skin.
        EXPECT_NEAR(p.y, (p.z - 1) * std::tan(c.degrees * mathf::Deg2Rad), 0.35f);
        EXPECT_TRUE(cc.isGrounded);
    } else {
        EXPECT_LT(p.z, 1.3f);
        EXPECT_LT(p.y, cc.stepOffset + 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, SlopeTest,
                         testing::Values(SlopeCase{15, true}, SlopeCase{35, true}, SlopeCase{60, false},
                                         SlopeCase{80, false}));

// Catches a controller that stops dead at a wall, or goes into it.
TEST_F(CharacterControllerTest, SlidesAlongAWall) {
    Box("Wall", {0, 1.5f, 3}, {20, 3, 1});
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    Walk(cc, 60, {0.05f, -0.05f, 0.1f});
    Vec3 p = cc.Object().Position();
    EXPECT_NEAR(p.z, 2.5f - cc.radius, 0.05f);
    EXPECT_NEAR(p.x, 3.0f, 0.05f);
}

// Catches a capsule that wedges on the corner of a table or a fridge it creeps into (small moves,
// as when she turns or walks slowly: the skin used to eat each of them), and one that is let through
// or round a flat wall it walks square into.
TEST_F(CharacterControllerTest, RoundsACornerItCreepsIntoButNotAFlatWall) {
    struct Case {
        const char* what;
        Vec3 centre, size;   // the block; she starts at the origin touching it
        Vec3 move;           // each move
        float onward;        // at least this far along the move's direction after 60 moves
    } cases[] = {
        {"diagonally into a corner", {0.75f, 1, -0.4f}, {0.8f, 2, 0.8f}, Vec3(0.00707f, -0.05f, 0.00707f), 0.45f},
        {"square into a wall", {0.85f, 1, 0}, {1, 2, 20}, {0.1f, -0.05f, 0}, -0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& block = Box("Block", c.centre, c.size);
        CharacterController& cc = Walker("Mother", {0, 0, 0});
        cc.radius = 0.35f;
        cc.height = 1.8f;
        cc.center = {0, 0.9f, 0};
        world.Tick(1 / 60.0f);
        Vec3 start = cc.Object().Position();
        Walk(cc, 60, c.move);
        Vec3 moved = cc.Object().Position() - start;
        Vec3 along = Vec3(c.move.x, 0, c.move.z).Normalized();
        float onward = Dot(Vec3(moved.x, 0, moved.z), along);
        if (c.onward >= 0) EXPECT_GT(onward, c.onward);
        else EXPECT_LT(std::fabs(moved.x), 0.02f);   // stays against the wall
        world.Destroy(block);
        world.Destroy(cc.Object());
        world.Tick(1 / 60.0f);
    }
}

struct StepCase {
    float height;
    bool stepsUp;
};

class StepTest : public PhysicsFixture, public testing::WithParamInterface<StepCase> {};

// Catches ledges under stepOffset that block, and ledges over it that are climbed.
TEST_P(StepTest, StepsOntoLedgesUpToTheStepOffset) {
    StepCase c = GetParam();
    Box("Step", {0, c.height / 2, 5}, {10, c.height, 6});
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    Walk(cc, 40);
    Vec3 p = cc.Object().Position();
    if (c.stepsUp) {
        EXPECT_GT(p.z, 3.8f);   // the rounded foot loses a little on the edge
        EXPECT_NEAR(p.y, c.height, 0.05f);
    } else {
        EXPECT_NEAR(p.z, 2.0f - cc.radius, 0.05f);
        EXPECT_NEAR(p.y, 0.0f, 0.05f);
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, StepTest,
                         testing::Values(StepCase{0.1f, true}, StepCase{0.25f, true}, StepCase{0.5f, false},
                                         StepCase{1.0f, false}));

// Catches a ground flag that lags a move, or that stays set in the air.
TEST_F(CharacterControllerTest, GroundedOnlyAfterAMoveThatTouchedTheGround) {
    Box("Roof", {0, 1.5f, 0}, {4, 3, 4});
    CharacterController& cc = Walker("Mother", {0, 3, 0});
    const float dt = 1 / 60.0f;
    float fall = -1;
    bool wasInAir = false;
    int frames = 0;
    for (; frames < 300; ++frames) {
        cc.Move({0, fall * dt, 3 * dt});
        if (!cc.isGrounded) {
            wasInAir = true;
            EXPECT_GT(Feet(cc), 0.01f) << "in the air at frame " << frames;
            fall -= 9.81f * dt;
        } else if (wasInAir && Feet(cc) < 1) {
            break;
        } else {
            EXPECT_GT(Feet(cc), 2.5f) << "on the roof or its edge at frame " << frames;
        }
    }
    ASSERT_TRUE(wasInAir);
    ASSERT_LT(frames, 300) << "never landed";
    EXPECT_NEAR(Feet(cc), 0.0f, 0.05f);
    EXPECT_GT(cc.Object().Position().z, 2.0f);
    cc.Move({});   // touches nothing
    EXPECT_FALSE(cc.isGrounded);
}

// Bounds the avatar reads, and the velocity of the last move.
TEST_F(CharacterControllerTest, ReportsBoundsAndVelocity) {
    CharacterController& cc = Walker("Mother", {1, 0, 2});
    Bounds b = cc.GetBounds();
    ExpectNear(b.center, {1, 1, 2}, 1e-5f);
    ExpectNear(b.extents, {0.5f, 1, 0.5f}, 1e-5f);
    world.Tick(0.05f);
    cc.Move({0.1f, 0, 0});
    ExpectNear(cc.velocity, {2, 0, 0}, 1e-3f);
}

// A controller left inside a wall (placed there, or a door closed on it) is pushed out.
TEST_F(CharacterControllerTest, MoveFirstLeavesAWallItWasPlacedIn) {
    Box("Wall", {0, 1.5f, 0.8f}, {20, 3, 1});
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    cc.Move({0, -0.01f, 0});
    EXPECT_LE(cc.Object().Position().z, 0.3f - cc.radius + 1e-3f);
}

// Its own object's other colliders and triggers are not in the way.
TEST_F(CharacterControllerTest, IgnoresItsOwnCollidersAndTriggers) {
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    cc.Object().AddComponent<BoxCollider>().size = {3, 3, 3};
    Box("Zone", {0, 1, 2}, {4, 2, 1}, true);
    Walk(cc, 40);
    EXPECT_NEAR(cc.Object().Position().z, 4.0f, 0.05f);
}

}  // namespace
}  // namespace bd::test
