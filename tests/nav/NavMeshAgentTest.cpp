/*
 * Runs a nav agent in a headless world on small box-built levels and checks where it goes frame by
 * frame: reaching a goal, chasing a moving one, settling for a partial path, freezing, and being
 * placed on the mesh. The usual order is geometry first, then an object at its position, then the
 * agent component, then a destination, then ticks, because the agent is placed when its component
 * is added and walks only as the world ticks. Two tests break that order on purpose: one adds the
 * agent before the mesh exists, the other lets scene loading supply the geometry. Results are read
 * from the object's position and from the agent's own path fields.
 */
#include "platform/nav/NavMeshAgent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nav/NavTestLevel.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/nav/NavSystem.h"

namespace bd {
namespace {

// Fixed step, so a run is repeatable and per-frame limits can be worked out: a speed v covers at
// most v * kDt in one frame.
constexpr float kDt = 1.0f / 60.0f;

// Distance on the ground plane; height is left out so a small difference in y cannot hide or fake
// an arrival.
float Flat(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The mesh is in place before a test body spawns anything, so agents made through Spawn are put on
// it at once.
class NavAgentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(NavSystem::Of(w_).SetGeometry(navtest::Level())); }

    // The position must be set before the component is added: adding it snaps the object to the
    // mesh near where it stands at that moment.
    NavMeshAgent& Spawn(Vec3 at) {
        SceneObject& o = w_.CreateObject("Walker");
        o.SetPosition(at);
        return o.AddComponent<NavMeshAgent>();
    }

    // Ticks whole frames; `each` sees the agent's step of every frame.
    template <class F>
    void Run(NavMeshAgent& agent, float seconds, F&& each) {
        // Rounded rather than truncated, since seconds / kDt in floats can land just under a whole
        // number and lose a frame. 15 seconds gives 900 ticks.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) {
            const Vec3 before = agent.Object().Position();
            w_.Tick(kDt);
            // Runs after the tick, so a destination set from inside the callback is first followed
            // in the next frame.
            each(before, agent.Object().Position());
        }
    }
    void Run(NavMeshAgent& agent, float seconds) {
        Run(agent, seconds, [](Vec3, Vec3) {});
    }

    World w_;
};

// ---- reaching a destination ----

struct ArrivalCase {
    // Becomes part of the generated test name, so it may hold only letters and digits.
    const char* name;
    float stoppingDistance;
    bool autoBraking;
};

class NavAgentArrivalTest : public NavAgentTest, public ::testing::WithParamInterface<ArrivalCase> {};

// Start and goal are 16 apart in a straight line with the wall between them, so a remaining
// distance above 16 shows that the planned route already includes the detour.
TEST_P(NavAgentArrivalTest, WalksAroundTheWallAndStopsAtTheStoppingDistance) {
    const ArrivalCase& c = GetParam();
    NavMeshAgent& agent = Spawn({-2, 0, -8});
    agent.stoppingDistance = c.stoppingDistance;
    agent.autoBraking = c.autoBraking;
    const Vec3 goal{-2, 0, 8};
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_EQ(agent.pathStatus, 0);
    EXPECT_TRUE(agent.hasPath);
    EXPECT_GT(agent.remainingDistance, 16.0f);   // longer than the straight line through the wall

    float widest = 0, lastStep = 0, fastest = 0;
    Vec3 lastDirection;
    std::vector<float> movingSpeeds;
    Run(agent, 15, [&](Vec3 before, Vec3 after) {
        ASSERT_FALSE(navtest::InsideFootprint(navtest::kWall, after)) << "at " << after.x << ", " << after.z;
        const float step = Distance(before, after);
        fastest = std::max(fastest, step / kDt);
        // Speeds up no faster than its acceleration allows.
        EXPECT_LE(step - lastStep, agent.acceleration * kDt * kDt + 1e-4f);
        // Starting from 0 makes the first frame count as a start from rest. Speed may grow by
        // acceleration * kDt per frame, which adds acceleration * kDt * kDt to the step; braking
        // makes the difference negative and passes.
        lastStep = step;
        widest = std::max(widest, std::fabs(after.x));
        // Frames without movement are skipped: they have no direction to normalize, and the last
        // recorded speed has to belong to the last frame that moved.
        if (step > 1e-6f) {
            lastDirection = (after - before).Normalized();
            movingSpeeds.push_back(step / kDt);
        }
    });

    const Vec3 end = agent.Object().Position();
    EXPECT_GT(widest, 6.0f) << "the path should bend round the wall's end";
    EXPECT_LE(fastest, agent.speed + 1e-3f);
    // Straight-line distance can stand in for path distance here because the stop falls on the
    // last leg, past the wall.
    EXPECT_NEAR(Flat(end, goal), c.stoppingDistance, 0.05f);
    EXPECT_LE(agent.remainingDistance, c.stoppingDistance + 0.05f);
    EXPECT_EQ(agent.Velocity(), Vec3::Zero());
    // Guards the size() - 2 index below, which would wrap round on a shorter list.
    ASSERT_GE(movingSpeeds.size(), 2u);
    // With braking the very last step must be slow. Without it the step before is checked, because
    // the last one can be cut short by the stopping point.
    if (c.autoBraking)
        EXPECT_LT(movingSpeeds.back(), 0.5f) << "slows down into the stop";
    else
        EXPECT_GT(movingSpeeds[movingSpeeds.size() - 2], 0.99f * agent.speed) << "full speed up to the stop";
    // A dot product of 0.95 allows about 18 degrees between facing and walking direction.
    EXPECT_GT(Dot(agent.Object().Forward(), lastDirection), 0.95f) << "faces the way it walked";
}

INSTANTIATE_TEST_SUITE_P(Cases, NavAgentArrivalTest,
                         ::testing::Values(ArrivalCase{"AtTheGoal", 0, true}, ArrivalCase{"ShortOfTheGoal", 1.5f, true},
                                           ArrivalCase{"AtTheGoalWithoutBraking", 0, false},
                                           ArrivalCase{"ShortOfTheGoalWithoutBraking", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavAgentTest, TurnsNoFasterThanItsAngularSpeed) {
    NavMeshAgent& agent = Spawn({-10, 0, -10});
    agent.angularSpeed = 90;
    // Fixes the starting direction so the goal needs a 180 degree turn. At 90 degrees per second
    // the agent is still turning after one second, so the check measures the rate and not the end
    // of the turn.
    agent.Object().SetRotation(Quat::Identity());
    ASSERT_TRUE(agent.SetDestination({-10, 0, -18}));   // straight behind it
    Run(agent, 1.0f, [&](Vec3, Vec3) {});
    // One second at 90 deg/s: half way round toward facing back.
    EXPECT_NEAR(Angle(agent.Object().Rotation(), Quat::Identity()), 90, 2);
}

TEST(NavAgentGround, WalksUpARampOntoAPlatformWithItsFeetOnTheGround) {
    // Ground at y 0; a ramp from x 4 (y 0) to x 10 (y 1); a platform at y 1 from x 10 to 16.
    const float rise = 1, run = 6, halfLength = std::hypot(rise, run) / 2;
    // atan2(1, 6) is about 9.5 degrees.
    Quat tilt = Quat::Euler(0, 0, std::atan2(rise, run) * mathf::Rad2Deg);
    // The ramp has to rise toward +x. If this rotation lowers that end instead, the inverse tilts
    // it by the same angle the other way, so the test need not assume a rotation sense.
    if ((tilt * Vec3::Right()).y < 0) tilt = tilt.Inverse();
    // Middle of the ramp's upper surface, halfway between x 4 and 10 and between y 0 and 1. The
    // box centre is then moved half its thickness, 0.1, along the tilted down direction so that
    // this surface, not the centre, lies on the slope.
    const Vec3 rampTop{7, 0.5f, 0};
    World w;
    ASSERT_TRUE(NavSystem::Of(w).SetGeometry({
        navtest::Ground({0, 0, 0}, 20, 10),
        {rampTop - tilt * Vec3{0, 0.1f, 0}, {halfLength, 0.1f, 3}, tilt, true},
        {{13, 0.5f, 0}, {3, 0.5f, 3}, Quat::Identity(), true},
    }));
    // Expected ground height: 0 up to x 4, 0.5 at x 7, and 1 from x 10 on.
    auto groundAt = [&](float x) { return mathf::Clamp01((x - 4) / run) * rise; };

    SceneObject& o = w.CreateObject("Walker");
    o.SetPosition({0, 0, 0});
    NavMeshAgent& agent = o.AddComponent<NavMeshAgent>();
    ASSERT_TRUE(agent.SetDestination({14, 1, 0}));
    EXPECT_EQ(agent.pathStatus, 0);
    for (int i = 0; i < 8 * 60; ++i) {
        w.Tick(kDt);
        const Vec3 p = o.Position();
        // The height is compared at the agent's own x, so the check holds whatever speed it walks
        // at.
        ASSERT_NEAR(p.y, groundAt(p.x), 0.03f) << "at x " << p.x << ", frame " << i;
    }
    EXPECT_LT(Distance(o.Position(), {14, 1, 0}), 0.05f);
}

// ---- following a target that moves ----

TEST_F(NavAgentTest, FollowsAMovingDestinationWithoutStalling) {
    NavMeshAgent& agent = Spawn({0, 0, -8});
    // Moves 1.5 per second for 8 seconds, from x -12 to about x 0, on the far side of the wall
    // from the agent.
    Vec3 target{-12, 0, 8};
    const float targetSpeed = 1.5f;
    int frame = 0;
    float smallestStep = 1e9f;
    Run(agent, 8, [&](Vec3 before, Vec3 after) {
        ASSERT_FALSE(navtest::InsideFootprint(navtest::kWall, after));
        const float step = Distance(before, after);
        EXPECT_LE(step, agent.speed * kDt + 1e-4f) << "frame " << frame;
        // The first second is left out because the agent is still speeding up, and the last 2
        // units because it may brake there.
        if (frame > 60 && Flat(after, target) > 2) smallestStep = std::min(smallestStep, step);
        target.x += targetSpeed * kDt;
        // Orders a new path every frame; one that reset the velocity would show up as a tiny
        // smallestStep.
        ASSERT_TRUE(agent.SetDestination(target));
        ++frame;
    });
    // Re-planning every frame kept its speed: it never slowed to a crawl while far from the target.
    EXPECT_GT(smallestStep, 0.9f * agent.speed * kDt);
    EXPECT_NEAR(Flat(agent.destination, target), 0, 0.05f);
    Run(agent, 3);   // the target has stopped
    EXPECT_LT(Flat(agent.Object().Position(), target), 0.05f);
    EXPECT_FALSE(agent.hasPath);
}

TEST_F(NavAgentTest, WritingTheDestinationFieldPlansAPath) {
    // The scene loader and the driver write fields; the agent takes a written destination as an order.
    NavMeshAgent& agent = Spawn({-10, 0, -10});
    // There is no return value to check here, so the order shows only in where the agent stands
    // after ticking.
    agent.destination = {-10, 0, 0};
    Run(agent, 5);
    EXPECT_LT(Flat(agent.Object().Position(), {-10, 0, 0}), 0.05f);
}

// ---- destinations it cannot reach ----

struct UnreachableCase {
    const char* name;
    Vec3 destination;
    // Where the agent should end up, and also what its destination field should read once the path
    // is planned.
    Vec3 nearestReachable;
    float tolerance;
};

class NavAgentUnreachableTest : public NavAgentTest, public ::testing::WithParamInterface<UnreachableCase> {};

TEST_P(NavAgentUnreachableTest, GoesToTheNearestReachablePointAndReportsPartial) {
    const UnreachableCase& c = GetParam();
    NavMeshAgent& agent = Spawn({0, 0, -8});
    // A partial path still counts as success: the call returns true and pathStatus tells the
    // difference, 0 for a complete path and 1 for a partial one.
    ASSERT_TRUE(agent.SetDestination(c.destination));
    EXPECT_EQ(agent.pathStatus, 1);
    EXPECT_TRUE(agent.hasPath);
    EXPECT_LT(Distance(agent.destination, c.nearestReachable), c.tolerance) << "destination reads back the end";
    Run(agent, 20, [&](Vec3, Vec3 after) { ASSERT_FALSE(navtest::InsideFootprint(navtest::kPillar, after)); });
    EXPECT_LT(Distance(agent.Object().Position(), c.nearestReachable), c.tolerance);
    EXPECT_FALSE(agent.hasPath);
    // The status outlives the path, so a caller can still tell after arrival that the requested
    // point was not reached.
    EXPECT_EQ(agent.pathStatus, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavAgentUnreachableTest,
                         ::testing::Values(UnreachableCase{"OnAnUnconnectedIsland", {40, 0, 0}, {19.5f, 0, 0}, 0.25f},
                                           UnreachableCase{"InsideAnObstacle", {10, 0, 11}, {10, 0, 12.5f}, 0.25f},
                                           UnreachableCase{"OnTopOfAnObstacle", {10, 3, 11.5f}, {10, 0, 12.5f}, 0.25f}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- standing still ----

struct FreezeCase {
    const char* name;
    // Plain function pointers are enough because the lambdas capture nothing. They take the world
    // as well as the agent since the time scale belongs to the world.
    void (*freeze)(World&, NavMeshAgent&);
    void (*thaw)(World&, NavMeshAgent&);
    // True if the agent walks on by itself after thawing, false if it needs a new destination.
    bool keepsItsPath;
};

class NavAgentFreezeTest : public NavAgentTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(NavAgentFreezeTest, DoesNotMoveWhileFrozen) {
    const FreezeCase& c = GetParam();
    NavMeshAgent& agent = Spawn({-10, 0, -10});
    ASSERT_TRUE(agent.SetDestination({-10, 0, 10}));
    Run(agent, 1);
    const Vec3 held = agent.Object().Position();
    // Makes sure the agent was really walking before the freeze; standing at its start of z -10
    // would make the next check meaningless.
    ASSERT_GT(held.z, -9.0f);
    c.freeze(w_, agent);
    Run(agent, 1);
    // Compared exactly, so even a slight drift while frozen fails.
    EXPECT_EQ(agent.Object().Position(), held);
    c.thaw(w_, agent);
    Run(agent, 1);
    // One second from standstill must gain more than 1 unit toward the goal; an agent that lost
    // its path may shift only by the small amount of being placed again.
    if (c.keepsItsPath) EXPECT_GT(agent.Object().Position().z, held.z + 1);
    else EXPECT_LT(Distance(agent.Object().Position(), held), 0.05f);
    EXPECT_EQ(agent.hasPath, c.keepsItsPath);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavAgentFreezeTest,
    ::testing::Values(FreezeCase{"TimeScaleZero", [](World& w, NavMeshAgent&) { w.SetTimeScale(0); },
                                 [](World& w, NavMeshAgent&) { w.SetTimeScale(1); }, true},
                      FreezeCase{"Stopped", [](World&, NavMeshAgent& a) { a.isStopped = true; },
                                 [](World&, NavMeshAgent& a) { a.isStopped = false; }, true},
                      // A disabled agent drops its path: enabling it again places it afresh.
                      FreezeCase{"Disabled", [](World&, NavMeshAgent& a) { a.SetEnabled(false); },
                                 [](World&, NavMeshAgent& a) { a.SetEnabled(true); }, false},
                      FreezeCase{"Deactivated", [](World&, NavMeshAgent& a) { a.Object().SetActive(false); },
                                 [](World&, NavMeshAgent& a) { a.Object().SetActive(true); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- getting onto the mesh ----

TEST_F(NavAgentTest, EnablingSnapsOntoTheNearestMeshPoint) {
    struct Case {
        const char* what;
        Vec3 placed, expected;
        float tolerance;
    } cases[] = {
        {"above the ground", {3, 1.2f, 3}, {3, 0, 3}, 0.01f},
        {"below the ground", {-3, -0.8f, 3}, {-3, 0, 3}, 0.01f},
        {"against the wall", {0, 0, 0.7f}, {0, 0, 1.0f}, 0.25f},
        {"inside the pillar", {10, 0, 11.6f}, {10, 0, 12.5f}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshAgent& agent = Spawn(c.placed);
        EXPECT_TRUE(agent.IsOnNavMesh());
        EXPECT_LT(Distance(agent.Object().Position(), c.expected), c.tolerance);
        // A freshly placed agent has its own position as destination, so the field, which counts
        // as an order when written, does not send it anywhere.
        EXPECT_EQ(agent.destination, agent.Object().Position());
    }
    EXPECT_TRUE(w_.ErrorLines().empty());
}

TEST_F(NavAgentTest, AnAgentFarFromTheMeshStaysPutAndCannotPlan) {
    NavMeshAgent& agent = Spawn({0, 0, -80});
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_EQ(agent.Object().Position(), (Vec3{0, 0, -80}));
    EXPECT_FALSE(agent.SetDestination({0, 0, -8}));
    // Status 2 means no path at all, unlike the partial 1.
    EXPECT_EQ(agent.pathStatus, 2);
    EXPECT_FALSE(agent.hasPath);
    // Has to stop the test when it fails, because back() on an empty list is undefined.
    ASSERT_FALSE(w_.ErrorLines().empty());
    EXPECT_NE(w_.ErrorLines().back().find("Walker"), std::string::npos);
    // Warp puts it back on the mesh.
    EXPECT_TRUE(agent.Warp({0, 0, -8}));
    EXPECT_TRUE(agent.SetDestination({0, 0, -12}));
}

TEST(NavAgentScene, AgentsEnabledBeforeTheBakeAreSnappedWhenTheMeshArrives) {
    World w;
    SceneObject& o = w.CreateObject("Walker");
    o.SetPosition({5, 1, 5});
    NavMeshAgent& agent = o.AddComponent<NavMeshAgent>();
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_TRUE(w.ErrorLines().empty()) << "no mesh yet is not an error";

    // Supplying the geometry places agents that already exist; no tick is needed before the checks
    // below.
    ASSERT_TRUE(NavSystem::Of(w).SetGeometry(navtest::Level()));
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_NEAR(o.Position().y, 0, 0.01f);
    EXPECT_TRUE(agent.SetDestination({5, 0, -5}));
}

// Two scenes, each with one agent: the first on the test level, the second on open ground where
// the first scene's pillar stands.
class TwoScenes final : public SceneSource {
public:
    // Both start 0.5 above the ground, so the drop to y 0 shows that placement took place.
    static constexpr Vec3 kPlaced[2] = {{-5, 0.5f, -5}, {10, 0, 10.5f}};
    int SceneCount() const override { return 2; }
    std::string SceneName(int i) const override { return i == 0 ? "Street" : "Park"; }
    int SceneIndex(const std::string& name) const override { return name == "Street" ? 0 : name == "Park" ? 1 : -1; }
    void Build(World& w, int index) override {
        SceneObject& o = w.CreateObject("Walker");
        o.SetPosition(kPlaced[index]);
        o.AddComponent<NavMeshAgent>();
    }
    SceneObject* Instantiate(World&, const std::string&, SceneObject*) override { return nullptr; }
};

class NavAgentSceneLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The provider is set for the whole process, not for one world, so it must be in place
        // before a scene loads and is cleared in TearDown to keep it out of other tests.
        SetNavGeometryProvider([](World& w) {
            return w.SceneIndex() == 0 ? navtest::Level() : std::vector<NavBox>{navtest::Ground({0, 0, 0}, 20, 20)};
        });
        w_.SetSceneSource(std::make_shared<TwoScenes>());
    }
    void TearDown() override { SetNavGeometryProvider(nullptr); }
    World w_;
};

TEST_F(NavAgentSceneLoad, AgentsArePlacedOnTheirOwnScenesMesh) {
    // Going back to each scene after the other catches a mesh kept from the previous scene, not
    // just a wrong first load.
    for (int scene : {0, 1, 0, 1}) {
        SCOPED_TRACE(scene);
        w_.LoadSceneNow(scene);
        auto* agent = w_.FindObjectOfType<NavMeshAgent>();
        ASSERT_NE(agent, nullptr);
        EXPECT_TRUE(agent->IsOnNavMesh());
        const Vec3 placed = TwoScenes::kPlaced[scene];
        // The park's agent stands where the street's pillar was: placing it on the street's mesh
        // first would have pushed it out to the pillar's edge.
        EXPECT_LT(Distance(agent->Object().Position(), {placed.x, 0, placed.z}), 0.01f);
        // From the park's spot this leads to z 13.5, across ground the pillar blocks in the
        // street.
        EXPECT_TRUE(agent->SetDestination({placed.x, 0, placed.z + 3}));
    }
    EXPECT_TRUE(w_.ErrorLines().empty());
}

}  // namespace
}  // namespace bd
