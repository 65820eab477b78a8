#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/physics/PhysicsFixture.h"

namespace bd::test {
namespace {

class CastTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        Box("Wall", {0, 2, 5}, {4, 4, 1});
        Box("Zone", {0, 1, -5}, {2, 2, 2}, true);
        Walker("Mother", {3, 5, 0});   // in the air: capsule from y = 5 to 7
    }
};

struct RayCase {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    const char* hits;   // nullptr: nothing
    float distance;
};

const RayCase kRays[] = {
    {"straight down onto the ground", {0, 10, 0}, {0, -1, 0}, 100, "Ground", 10},
    {"too short to reach", {0, 10, 0}, {0, -1, 0}, 5, nullptr, 0},
    {"up into the sky", {0, 1, 0}, {0, 1, 0}, 100, nullptr, 0},
    {"forward into the wall", {0, 1, 0}, {0, 0, 1}, 100, "Wall", 4.5f},
    {"unnormalised direction", {0, 1, 0}, {0, 0, 7}, 100, "Wall", 4.5f},
    {"through a trigger", {0, 10, -5}, {0, -1, 0}, 100, "Ground", 10},
    {"from inside the wall", {0, 2, 5}, {0, -1, 0}, 100, "Ground", 2},
    {"no direction", {0, 10, 0}, {0, 0, 0}, 100, nullptr, 0},
    {"onto a controller", {3, 10, 0}, {0, -1, 0}, 100, "Mother", 3},
    {"ground test from inside a controller", {3, 6, 0}, {0, -1, 0}, 1.1f, nullptr, 0},
    {"from inside a controller", {3, 6, 0}, {0, -1, 0}, 100, "Ground", 6},
};

// Catches hits on triggers, on the collider the ray starts in, and beyond the length.
TEST_F(CastTest, RaysHitTheNearestSolidCollider) {
    for (const RayCase& c : kRays) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = Raycast(world, c.origin, c.direction, c.maxDistance, &hit);
        ASSERT_EQ(got, c.hits != nullptr);
        if (!got) continue;
        EXPECT_EQ(hit.collider->Object().Name(), c.hits);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        ExpectNear(hit.point, c.origin + c.direction.Normalized() * c.distance, 1e-3f);
        ExpectNear(hit.normal, -c.direction.Normalized(), 1e-3f);
    }
}

TEST_F(CastTest, LinecastsStopAtTheirEnd) {
    RaycastHit hit;
    ASSERT_TRUE(Linecast(world, {0, 1, 0}, {0, 1, 10}, &hit));
    EXPECT_EQ(hit.collider->Object().Name(), "Wall");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(Linecast(world, {0, 1, 0}, {0, 1, 4}));
    EXPECT_FALSE(Linecast(world, {0, 1, 0}, {0, 1, 0}));
}

// Catches a ball cast that comes nearer a surface than its radius (met at a slant, or an edge a ray
// only grazes), one that is stopped by a trigger, and one that does not let through the object it
// was told to ignore or what hangs under it.
TEST_F(CastTest, BallCastsStopTheirRadiusShortOfTheFirstSolid) {
    SceneObject& car = world.CreateObject("Car");
    car.SetPosition({-10, 0, 0});
    SceneObject& body = world.CreateObject("Body", &car);
    body.SetLocalPosition({0, 1, 0});
    body.AddComponent<BoxCollider>().size = {2, 1, 4};
    SceneObject& mother = *world.Find("Mother");
    struct Case {
        const char* what;
        Vec3 origin, direction;
        float radius;
        const SceneObject* ignored;
        const char* hits;   // nullptr: nothing
        float distance;     // how far the centre gets
    } cases[] = {
        {"square into the wall", {0, 1, 0}, {0, 0, 1}, 0.5f, nullptr, "Wall", 4.0f},
        {"at a slant into the wall", {0, 1, 0}, {0.3f, 0, 1}, 0.5f, nullptr, "Wall", 4.0f * std::sqrt(1.09f)},
        {"over the wall's top, which a ray misses", {0, 4.3f, 0}, {0, 0, 1}, 0.5f, nullptr, "Wall", 4.5f - 0.4f},
        {"down through a trigger", {0, 3, -5}, {0, -1, 0}, 0.5f, nullptr, "Ground", 2.5f},
        {"down onto a controller", {3, 10, 0}, {0, -1, 0}, 0.25f, nullptr, "Mother", 2.75f},
        {"down past the controller it ignores", {3, 10, 0}, {0, -1, 0}, 0.25f, &mother, "Ground", 9.75f},
        {"down onto a car's body", {-10, 5, 0}, {0, -1, 0}, 0.25f, nullptr, "Body", 3.25f},
        {"down past the car it ignores, body and all", {-10, 5, 0}, {0, -1, 0}, 0.25f, &car, "Ground", 4.75f},
        {"too short to reach", {0, 1, 0}, {0, 0, 1}, 0.5f, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        float reach = std::string(c.what) == "too short to reach" ? 3.0f : 20.0f;
        bool got = SphereCast(world, c.origin, c.radius, c.direction, reach, c.ignored, &hit);
        ASSERT_EQ(got, c.hits != nullptr);
        if (!got) continue;
        ASSERT_NE(hit.collider, nullptr);
        EXPECT_EQ(hit.collider->Object().Name(), c.hits);
        EXPECT_NEAR(hit.distance, c.distance, 0.03f);   // the library rounds box edges by a few centimetres
    }
    EXPECT_FALSE(Raycast(world, {0, 4.3f, 0}, {0, 0, 1}, 20)) << "the top edge case is one a ray misses";
}

// Casts see the scene as it is now, without waiting for a physics step.
TEST_F(CastTest, SwitchedOffOrMovedCollidersCountAtOnce) {
    SceneObject& wall = *world.Find("Wall");
    wall.SetActive(false);
    EXPECT_FALSE(Raycast(world, {0, 1, 0}, {0, 0, 1}, 20));
    wall.SetActive(true);
    wall.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_FALSE(Raycast(world, {0, 1, 0}, {0, 0, 1}, 20));
    wall.GetComponent<BoxCollider>()->SetEnabled(true);
    wall.SetPosition({0, 2, 8});
    RaycastHit hit;
    ASSERT_TRUE(Raycast(world, {0, 1, 0}, {0, 0, 1}, 20, &hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    Box("Late", {0, 1, 2}, {1, 1, 1});
    ASSERT_TRUE(Raycast(world, {0, 1, 0}, {0, 0, 1}, 20, &hit));
    EXPECT_EQ(hit.collider->Object().Name(), "Late");
}

// Our rotations and the library's agree: a long bar turned 45 degrees about Y is hit along the
// direction our transform gives its length, and missed across it.
TEST_F(CastTest, RotatedCollidersLieWhereTheirTransformPutsThem) {
    SceneObject& bar = Box("Bar", {0, 5, 0}, {8, 1, 0.5f});
    bar.SetEulerAngles({0, 45, 0});
    Vec3 along = bar.TransformDirection(Vec3::Right()) * 3.0f;
    Vec3 across = bar.TransformDirection(Vec3::Forward()) * 3.0f;
    RaycastHit hit;
    ASSERT_TRUE(Raycast(world, along + Vec3(0, 10, 0), Vec3::Down(), 20, &hit));
    EXPECT_EQ(hit.collider->Object().Name(), "Bar");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    ASSERT_TRUE(Raycast(world, across + Vec3(0, 10, 0), Vec3::Down(), 20, &hit));
    EXPECT_EQ(hit.collider->Object().Name(), "Ground");
    // A tilted bar: its raised end is where our transform says.
    bar.SetEulerAngles({0, 0, 30});
    Vec3 end = bar.TransformPoint({3.5f, 0.5f, 0});
    ASSERT_TRUE(Raycast(world, {end.x, 20, 0}, Vec3::Down(), 40, &hit));
    EXPECT_NEAR(hit.point.y, end.y, 0.02f);
}

// Catches rays that drift or miss on long level pieces (roads, rails), where a car would fall through.
TEST_F(CastTest, RaysOnVeryLargeBoxesAndRoundShapesAreExact) {
    Box("Road", {0, -1, 0}, {2000, 2, 2000});
    Box("Fence", {0, 1, 30}, {40, 2, 0.5f});
    SceneObject& ball = world.CreateObject("Ball");
    ball.SetPosition({-30, 3, -30});
    ball.AddComponent<SphereCollider>().radius = 1;
    SceneObject& pill = world.CreateObject("Pill");
    pill.SetPosition({30, 3, -30});
    auto& cap = pill.AddComponent<CapsuleCollider>();
    cap.radius = 0.5f;
    cap.height = 3;
    cap.direction = 0;   // lying along X
    struct Case {
        Vec3 origin, dir;
        const char* name;
        float distance;
    } cases[] = {
        {{700, 5, 300}, Vec3::Down(), "Road", 5},
        {{-950, 0.25f, 999}, Vec3::Down(), "Road", 0.25f},
        {{10, 1, 0}, Vec3::Forward(), "Fence", 29.75f},
        {{-19.9f, 0.5f, 29.5f}, Vec3::Right(), nullptr, 0},   // alongside the fence, never into it
        {{-30, 10, -30}, Vec3::Down(), "Ball", 6},
        {{30, 10, -30}, Vec3::Down(), "Pill", 6.5f},
        {{31, 10, -30}, Vec3::Down(), "Pill", 6.5f},        // over one end sphere's centre
        {{31.4f, 10, -30}, Vec3::Down(), "Pill", 7.0f - std::sqrt(0.25f - 0.16f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ray from " << c.origin.x << " " << c.origin.y << " " << c.origin.z);
        RaycastHit hit;
        bool any = Raycast(world, c.origin, c.dir, 40, &hit);
        if (!c.name) {
            EXPECT_FALSE(any && hit.collider->Object().Name() == "Fence");
            continue;
        }
        ASSERT_TRUE(any);
        EXPECT_EQ(hit.collider->Object().Name(), c.name);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    }
}

// The navigation baker's view: static solid geometry only, in world space, in scene order.
TEST_F(CastTest, StaticShapesAreTheLevelGeometry) {
    world.Find("Ground")->GetComponent<BoxCollider>()->walkable = true;
    SceneObject& parent = world.CreateObject("House");
    parent.SetPosition({10, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    SceneObject& pillar = world.CreateObject("Pillar", &parent);
    pillar.SetLocalPosition({1, 0, 0});
    auto& cap = pillar.AddComponent<CapsuleCollider>();
    cap.direction = 2;
    Box("Off", {0, 0, 0}, {1, 1, 1}).SetActive(false);
    Box("Disabled", {0, 0, 0}, {1, 1, 1}).GetComponent<BoxCollider>()->SetEnabled(false);
    SceneObject& rock = Box("Rock", {0, 3, 0}, {1, 1, 1});
    rock.AddComponent<RigidBody>();

    std::vector<ColliderShape> shapes = CollectStaticShapes(world);
    ASSERT_EQ(shapes.size(), 3u);
    EXPECT_EQ(shapes[0].collider->Object().Name(), "Ground");
    EXPECT_TRUE(shapes[0].walkable);
    EXPECT_EQ(shapes[1].collider->Object().Name(), "Wall");
    EXPECT_FALSE(shapes[1].walkable);
    const ColliderShape& p = shapes[2];
    EXPECT_EQ(p.kind, ShapeKind::Capsule);
    ExpectNear(p.center, {12, 0, 0}, 1e-5f);
    EXPECT_NEAR(p.radius, 1.0f, 1e-5f);
    EXPECT_NEAR(p.height, 4.0f, 1e-5f);
    ExpectNear(p.rotation * Vec3::Up(), {0, 0, 1}, 1e-5f);
    ExpectNear(p.WorldBounds().extents, {1, 1, 2}, 1e-5f);
}

}  // namespace
}  // namespace bd::test
