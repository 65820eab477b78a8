#include <gtest/gtest.h>

#include "tests/physics/PhysicsFixture.h"

namespace bd::test {
namespace {

using BodyTest = PhysicsFixture;

RigidBody& Rock(World& w, Vec3 at, bool kinematic = false) {
    SceneObject& o = w.CreateObject("Rock");
    o.SetPosition(at);
    o.AddComponent<SphereCollider>().radius = 0.5f;
    auto& rb = o.AddComponent<RigidBody>();
    rb.isKinematic = kinematic;
    return rb;
}

// Catches a kinematic flag read only once, and bodies that fall through or bounce off the ground.
TEST_F(BodyTest, RockReleasedFromKinematicFallsAndLands) {
    RigidBody& rock = Rock(world, {0, 5, 0}, true);
    Step(50);
    ExpectNear(rock.Object().Position(), {0, 5, 0}, 1e-5f);
    rock.isKinematic = false;
    Step(5);
    EXPECT_LT(rock.velocity.y, -0.5f);
    EXPECT_LT(rock.Object().Position().y, 5.0f);
    Step(150);
    EXPECT_NEAR(rock.Object().Position().y, 0.5f, 0.05f);
    EXPECT_LT(rock.velocity.Magnitude(), 0.1f);
}

// Both sides hear a new contact once, with the other's collider, where and how hard it hit.
TEST_F(BodyTest, CollisionEnterWhenABodyHitsACollider) {
    Record(*world.Find("Ground"));
    RigidBody& rock = Rock(world, {0, 3, 0});
    Recorder& heard = Record(rock.Object());
    Step(150);
    EXPECT_EQ(events, (std::vector<std::string>{"Ground hit Rock", "Rock hit Ground"}));
    const Collision& c = heard.lastCollision;
    ASSERT_NE(c.collider, nullptr);
    EXPECT_EQ(&c.Object(), world.Find("Ground"));
    EXPECT_NEAR(c.point.y, 0.0f, 0.1f);   // it sinks in a little within the step it lands
    ExpectNear(c.normal, {0, 1, 0}, 0.05f);
    EXPECT_GT(c.relativeVelocity.y, 5.0f);   // about sqrt(2 g 2.5) = 7 units per second
}

// A body hitting a wall sideways: the wall's scripts hear it too (a bullet hitting the rider).
TEST_F(BodyTest, FlyingBodyHitsAWall) {
    SceneObject& wall = Box("Wall", {0, 1, 4}, {4, 2, 0.5f});
    Record(wall);
    RigidBody& bullet = Rock(world, {0, 1, 0});
    bullet.useGravity = false;
    bullet.velocity = {0, 0, 20};
    Step(20);
    EXPECT_EQ(Count("Wall hit Rock"), 1);
    EXPECT_LT(bullet.Object().Position().z, 4.0f);
}

// Catches scripts' moves and velocities being overwritten by the simulation.
TEST_F(BodyTest, ScriptsMoveAndPushDynamicBodies) {
    RigidBody& rock = Rock(world, {0, 0.5f, 0});
    Step(20);
    rock.Object().SetPosition({5, 3, 0});
    Step(100);
    ExpectNear(rock.Object().Position(), {5, 0.5f, 0}, 0.05f);
    rock.useGravity = false;
    rock.Object().SetPosition({0, 5, 0});
    rock.velocity = {3, 0, 0};
    Step(50);   // one second
    ExpectNear(rock.Object().Position(), {3, 5, 0}, 0.05f);
}

// A kinematic body follows its transform, and casts see it at once.
TEST_F(BodyTest, KinematicBodyFollowsItsTransform) {
    RigidBody& platform = Rock(world, {0, 2, 0}, true);
    Step();
    platform.Object().SetPosition({4, 2, 0});
    RaycastHit hit;
    ASSERT_TRUE(Raycast(world, {4, 10, 0}, Vec3::Down(), 20, &hit));
    EXPECT_EQ(hit.collider, platform.Object().GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

// A body removed while touching, then a new one: nothing dangles, the new one lands.
TEST_F(BodyTest, DestroyingABodyWhileItTouchesIsSafe) {
    RigidBody& first = Rock(world, {0, 0.5f, 0});
    Step(10);
    world.Destroy(first.Object());
    Step();
    RigidBody& second = Rock(world, {0, 2, 0});
    Step(100);
    EXPECT_NEAR(second.Object().Position().y, 0.5f, 0.05f);
}

// Catches a body that joins a world already running, or one that lost a body, left out of the
// step's update of moving bounds: it would fall through the ground and through a zone unheard.
TEST_F(BodyTest, BodiesMadeWhileTheWorldRunsLandAndPassThroughZones) {
    Zone("Zone", {0, 3, 0}, {4, 1, 4});
    RigidBody& first = Rock(world, {8, 0.5f, 0});
    Step(10);
    world.Destroy(first.Object());
    Step(10);
    RigidBody& late = Rock(world, {0, 6, 0});
    Step(150);
    EXPECT_EQ(Count("Zone enter Rock"), 1);
    EXPECT_EQ(Count("Zone exit Rock"), 1);
    EXPECT_NEAR(late.Object().Position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace bd::test
