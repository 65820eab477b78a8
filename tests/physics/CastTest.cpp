#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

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
    {"short, the wall near its end", {0, 1, 4.2f}, {0, 0, 1}, 0.5f, "Wall", 0.3f},
    {"short, the wall just past its end", {0, 1, 4.2f}, {0, 0, 1}, 0.29f, nullptr, 0},
    {"through a trigger", {0, 10, -5}, {0, -1, 0}, 100, "Ground", 10},
    {"from inside the wall", {0, 2, 5}, {0, -1, 0}, 100, "Ground", 2},
    {"no direction", {0, 10, 0}, {0, 0, 0}, 100, nullptr, 0},
    {"onto a controller", {3, 10, 0}, {0, -1, 0}, 100, "Mother", 3},
    {"ground test from inside a controller", {3, 6, 0}, {0, -1, 0}, 1.1f, nullptr, 0},
    {"from inside a controller", {3, 6, 0}, {0, -1, 0}, 100, "Ground", 6},
};

// A table of rays for the cast-region tests, and what each hits as one exact line.
struct CastRay {
    Vec3 origin, dir;
    float length;
};

std::vector<std::string> CastLines(World& world, const std::vector<CastRay>& rays, Vec3 offset = {}) {
    std::vector<std::string> out;
    for (const CastRay& r : rays) {
        RaycastHit h;
        if (!Raycast(world, offset + r.origin, r.dir, r.length, &h)) {
            out.push_back("-");
            continue;
        }
        char line[200];
        std::snprintf(line, sizeof line, "%s %a %a %a %a", h.collider->Object().Name().c_str(), h.distance, h.normal.x,
                      h.normal.y, h.normal.z);
        out.push_back(line);
    }
    return out;
}

// Catches hits on triggers, on the collider the ray starts in, beyond the length, and misses near
// the end of rays shorter than a metre.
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

// A collider's own settings written straight into its fields (no call tells the physics) count
// from the next frame's first cast, every time they change, and the ones of a collider that came
// in later too: each part of the centre, of the size and the trigger flag, one at a time.
TEST_F(CastTest, ResizedCollidersCountFromTheNextFrame) {
    auto& wall = *world.Find("Wall")->GetComponent<BoxCollider>();
    auto& late = Box("Late", {0, 1, -8}, {1, 1, 1}).AddComponent<SphereCollider>();   // a second volume on it
    late.radius = 0.1f;
    const struct {
        Vec3 wallCentre, wallSize;
        bool wallTrigger;
        float lateRadius;
        float ahead, behind;   // distances along +Z and -Z from (0, 1, 0); 0: nothing there
    } steps[] = {{{}, {4, 4, 1}, false, 0.1f, 4.5f, 7.5f},       {{}, {4, 4, 3}, false, 0.1f, 3.5f, 7.5f},
                 {{}, {4, 4, 3}, false, 2, 3.5f, 6},             {{}, {4, 4, 0.5f}, false, 2, 4.75f, 6},
                 {{0, 0, 1}, {4, 4, 0.5f}, false, 2, 5.75f, 6},  {{1, 0, 1}, {4, 4, 0.5f}, false, 2, 5.75f, 6},
                 {{1, 0, 1}, {1, 4, 0.5f}, false, 2, 0, 6},      {{0, 0, 1}, {4, 4, 0.5f}, false, 2, 5.75f, 6},
                 {{0, 3, 1}, {4, 4, 0.5f}, false, 2, 0, 6},      {{0, 0, 1}, {4, 0.5f, 0.5f}, false, 2, 0, 6},
                 {{0, 0, 1}, {4, 4, 0.5f}, true, 2, 0, 6},       {{0, 0, 1}, {4, 4, 0.5f}, false, 2, 5.75f, 6}};
    for (const auto& st : steps) {
        SCOPED_TRACE(testing::Message() << "wall centre " << st.wallCentre.x << " " << st.wallCentre.y << " " << st.wallCentre.z
                                        << ", size " << st.wallSize.x << " " << st.wallSize.y << " " << st.wallSize.z
                                        << (st.wallTrigger ? ", a trigger" : "") << ", sphere radius " << st.lateRadius);
        wall.center = st.wallCentre;
        wall.size = st.wallSize;
        wall.isTrigger = st.wallTrigger;
        late.radius = st.lateRadius;
        Step();
        RaycastHit hit;
        ASSERT_EQ(Raycast(world, {0, 1, 0}, {0, 0, 1}, 20, &hit), st.ahead > 0);
        if (st.ahead > 0) {
            EXPECT_NEAR(hit.distance, st.ahead, 1e-3f);
        }
        ASSERT_TRUE(Raycast(world, {0, 1, 0}, {0, 0, -1}, 20, &hit));
        EXPECT_NEAR(hit.distance, st.behind, 1e-3f);
    }
}

// Casts from a destroy hook, in a frame with no cast or step before it: what was destroyed just
// before in the same batch is gone for them (and nothing reads it after it was freed). A wall that
// loses its collider is not in the way; one that loses its body stands as level geometry.
class CastWhenDestroyed : public Component {
public:
    std::vector<std::string>* seen = nullptr;
    void OnDestroy() override {
        RaycastHit hit;
        seen->push_back(Raycast(GetWorld(), {0, 1, 0}, {0, 0, 1}, 20, &hit) ? hit.collider->Object().Name() : "nothing");
    }
};

TEST_F(CastTest, WhatIsDestroyedBeforeADestroyHookIsGoneForItsCasts) {
    const struct {
        const char* what;
        bool collider;   // or its body
        const char* seen;
    } cases[] = {{"the wall's collider", true, "Far"}, {"the wall's body", false, "Wall"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        SceneObject& wall = w.CreateObject("Wall");
        wall.SetPosition({0, 2, 5});
        wall.AddComponent<BoxCollider>().size = {4, 4, 1};
        wall.AddComponent<RigidBody>().isKinematic = true;
        SceneObject& far = w.CreateObject("Far");
        far.SetPosition({0, 2, 12});
        far.AddComponent<BoxCollider>().size = {4, 4, 1};
        std::vector<std::string> seen;
        CastWhenDestroyed* caster = &w.CreateObject("Caster").AddComponent<CastWhenDestroyed>();
        caster->seen = &seen;
        w.Tick(w.FixedDeltaTime());   // in the physics world, its settings and bodies taken
        if (c.collider) w.Destroy(*wall.GetComponent<BoxCollider>());
        else w.Destroy(*wall.GetComponent<RigidBody>());
        w.Destroy(*caster);
        w.Tick(w.FixedDeltaTime() / 4);   // no step in this frame
        EXPECT_EQ(seen, (std::vector<std::string>{c.seen}));
    }
}

// The same for the round shapes' own settings: a capsule's height and axis, a controller's height
// and radius.
TEST_F(CastTest, ResizedCapsulesAndControllersCountFromTheNextFrame) {
    SceneObject& pill = world.CreateObject("Pill");
    pill.SetPosition({-6, 1, 0});
    auto& capsule = pill.AddComponent<CapsuleCollider>();
    capsule.direction = 2;   // along Z, tips at z = -1 and 1
    auto& mother = *world.Find("Mother")->GetComponent<CharacterController>();   // from y = 5 to 7
    const struct {
        float capsuleHeight;
        int capsuleDirection;
        float motherHeight, motherRadius;
        float toPill, toMother, toMotherOffCentre;   // the last 0: that ray passes beside her
    } steps[] = {{2, 2, 2, 0.5f, 4, 3, 0},   // one setting at a time from here on
                 {4, 2, 2, 0.5f, 3, 3, 0},
                 {4, 0, 2, 0.5f, 4.5f, 3, 0},
                 {4, 0, 3, 0.5f, 4.5f, 2.5f, 0},
                 {4, 0, 3, 1.2f, 4.5f, 2.5f, 3.7f - std::sqrt(0.8f)}};   // onto her top sphere, 0.8 off its axis
    for (const auto& st : steps) {
        SCOPED_TRACE(testing::Message() << "capsule " << st.capsuleHeight << " along " << st.capsuleDirection << ", mother "
                                        << st.motherHeight << " by " << st.motherRadius);
        capsule.height = st.capsuleHeight;
        capsule.direction = st.capsuleDirection;
        mother.height = st.motherHeight;
        mother.radius = st.motherRadius;
        Step();
        RaycastHit hit;
        ASSERT_TRUE(Raycast(world, {-6, 1, 5}, {0, 0, -1}, 20, &hit));
        EXPECT_EQ(hit.collider, &capsule);
        EXPECT_NEAR(hit.distance, st.toPill, 1e-3f);
        ASSERT_TRUE(Raycast(world, {3, 10, 0}, Vec3::Down(), 20, &hit));
        EXPECT_EQ(hit.collider, &mother);
        EXPECT_NEAR(hit.distance, st.toMother, 1e-3f);
        ASSERT_TRUE(Raycast(world, {3.8f, 10, 0}, Vec3::Down(), 20, &hit));
        EXPECT_EQ(hit.collider == &mother, st.toMotherOffCentre > 0);
        if (st.toMotherOffCentre > 0) {
            EXPECT_NEAR(hit.distance, st.toMotherOffCentre, 1e-3f);
        }
    }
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

// A cast region must change no cast's result, only how its candidates are found: the same collider,
// distance and normal, to the bit, for rays inside it and rays leaving it; also right after the
// scene changed under it (a moved, added, switched-off or trigger-made collider). Two slabs whose
// tops meet the same rays at the same distance show that ties are settled as without a region.
TEST_F(CastTest, CastRegionsChangeNoResult) {
    for (int i = 0; i < 100; ++i) {   // enough fixed colliders for the batched, balanced tree
        float x = float(i % 10) * 3 - 15, z = float(i / 10) * 3 - 15;
        SceneObject& o = Box("Post " + std::to_string(i), {x, 0.5f + 0.1f * float(i % 7), z}, {0.8f, 1 + 0.2f * float(i % 5), 0.6f});
        o.SetEulerAngles({0, float(i * 17 % 90), 0});
    }
    Box("Slab A", {2, 0.05f, 2}, {3, 0.1f, 3});
    SceneObject& slabB = Box("Slab B", {3, 0.05f, 3}, {3, 0.1f, 3});
    SceneObject& post = *world.Find("Post 44");
    SceneObject& ball = world.CreateObject("Ball");
    ball.SetPosition({-1, 1, 1});
    SphereCollider& ballShape = ball.AddComponent<SphereCollider>();
    ballShape.radius = 0.7f;
    SceneObject& cart = Box("Cart", {1, 0.6f, -2}, {1.2f, 1, 2});   // a kinematic body with a part
    cart.AddComponent<RigidBody>().isKinematic = true;
    Box("Cart Handle", {1, 1.4f, -3.2f}, {1, 0.2f, 0.2f}).SetParent(&cart);
    Step(4);   // the fixed colliders settle into the broadphase's tree of still ones

    std::vector<CastRay> rays;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 200; ++i) {
        Vec3 o(next() * 12 - 6, next() * 3, next() * 12 - 6);
        Vec3 d(next() * 2 - 1, next() * 2 - 1.2f, next() * 2 - 1);
        rays.push_back({o, d, 0.3f + next() * 9});   // some leave the region below
    }
    for (float x = 2.5f; x < 3.6f; x += 0.25f) rays.push_back({{x, 2, x}, Vec3::Down(), 3});   // onto both slabs

    auto castAll = [&] { return CastLines(world, rays); };
    auto changeScene = [&](int round) {
        if (round == 0) post.SetPosition({0, 0.5f, 0});
        if (round == 1) Box("Newcomer", {-2, 1, -1}, {1, 2, 1});
        if (round == 2) slabB.SetActive(false);
        if (round == 3) cart.SetPosition({-1, 0.6f, -1});
        if (round == 4) cart.SetPosition({-1, 0.61f, -1.01f});   // within the broadphase's margin
        if (round == 5) ballShape.isTrigger = true;   // stops answering rays; its box may stay put
    };

    // Each round casts through the region (whose colliders were found before the last change), then
    // without it in the same scene: a region far away hides it, as only the innermost one counts.
    int hits = 0, ties = 0;
    CastRegion region(world, {-6, -1, -6}, {6, 4, 6});
    for (int round = 0; round < 7; ++round) {
        SCOPED_TRACE(testing::Message() << "after " << round << " scene changes");
        std::vector<std::string> got = castAll(), plain;
        {
            CastRegion elsewhere(world, {100, 100, 100}, {101, 101, 101});
            plain = castAll();
        }
        for (size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "ray " << i);
            EXPECT_EQ(got[i], plain[i]);
            hits += got[i] != "-";
            ties += got[i].rfind("Slab B", 0) == 0;
        }
        changeScene(round);
    }
    EXPECT_GT(hits, 400);   // the rays do meet things
    EXPECT_GT(ties, 0);     // and some are settled between the two slabs
}

// Regions opened one after another, as each frame's casts open them a little further on, take the
// colliders that stay still from what an earlier region found while the broadphase's tree of them
// keeps its shape. Catches a region that keeps using them after that tree changed: a collider that
// came to rest there, one destroyed or switched off, and the tree rebalanced after colliders came
// to rest (which reorders ties). Each frame's casts are compared with the same casts without a
// region, to the bit.
TEST_F(CastTest, CastRegionsOneAfterAnotherChangeNoResult) {
    for (int i = 0; i < 100; ++i) {   // enough fixed colliders for the batched, balanced tree
        float x = float(i % 10) * 2.5f - 12, z = float(i / 10) * 2.5f - 12;
        SceneObject& o = Box("Post " + std::to_string(i), {x, 0.5f + 0.1f * float(i % 7), z}, {0.8f, 1 + 0.2f * float(i % 5), 0.6f});
        o.SetEulerAngles({0, float(i * 23 % 90), 0});
    }
    // Slabs whose tops meet the same downward rays at the same distance, along the regions' way.
    for (int i = 0; i < 4; ++i) {
        Box("Slab " + std::to_string(i) + "a", {-4.0f + 2.5f * float(i), 0.05f, 0.3f}, {2, 0.1f, 2});
        Box("Slab " + std::to_string(i) + "b", {-3.5f + 2.5f * float(i), 0.05f, 0.8f}, {2, 0.1f, 2});
    }
    SceneObject& cart = Box("Cart", {-5, 0.6f, -1.5f}, {1.2f, 1, 2});   // moves every frame
    cart.AddComponent<RigidBody>().isKinematic = true;
    Step(40);   // long enough for the broadphase to finish rebalancing the tree of resting ones

    std::vector<CastRay> rays;   // origins relative to the region's middle
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (int i = 0; i < 120; ++i)
        rays.push_back({{next() * 5 - 2.5f, next() * 2 - 0.5f, next() * 5 - 2.5f},
                        {next() * 2 - 1, next() * 2 - 1.3f, next() * 2 - 1},
                        0.3f + next() * 4});   // some leave the region
    for (float x = -2.5f; x <= 2.5f; x += 0.25f) rays.push_back({{x, 1.5f, 0.6f}, Vec3::Down(), 3});

    auto castAll = [&](Vec3 middle) { return CastLines(world, rays, middle); };
    SceneObject* newcomer = nullptr;
    int hits = 0, ties = 0;
    for (int frame = 0; frame < 24; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        if (frame == 2) newcomer = &Box("Newcomer", {-3, 0.6f, -0.5f}, {0.8f, 1.2f, 0.8f});   // comes to rest 2 passes on
        if (frame == 6) world.Find("Post 44")->SetPosition({-1, 0.5f, 1.5f});
        if (frame == 10) world.Destroy(*world.Find("Post 45"));
        if (frame == 13) newcomer->SetActive(false);
        if (frame == 15) world.Find("Post 55")->SetPosition({2.5f, 0.5f, 0.5f});
        cart.SetPosition({-5 + 0.4f * float(frame), 0.6f, -1.5f});
        // Along a street, with a look elsewhere now and then (another region, kept beside).
        Vec3 middle = frame % 5 == 4 ? Vec3(8, 1, 8) : Vec3(-4 + 0.35f * float(frame), 1, 0);
        std::vector<std::string> got, plain;
        {
            CastRegion region(world, middle - Vec3(3, 1.5f, 3), middle + Vec3(3, 2, 3));
            got = castAll(middle);
            CastRegion elsewhere(world, {100, 100, 100}, {101, 101, 101});   // only the innermost counts
            plain = castAll(middle);
        }
        for (size_t i = 0; i < rays.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "ray " << i);
            EXPECT_EQ(got[i], plain[i]);
            hits += got[i] != "-";
            ties += got[i].rfind("Slab ", 0) == 0 && got[i][6] == 'b';
        }
        Step();   // its pair passes move colliders that stood still into the tree of resting ones
    }
    EXPECT_GT(hits, 1000);   // the rays do meet things
    EXPECT_GT(ties, 0);      // and some are settled between two slabs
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
