// The stones and helicopter courses: where the rock stretches begin and end, what traffic stops,
// when rocks fall and what a bullet does.
#include <gtest/gtest.h>

#include <memory>

#include "modes/HelicopterModeStones.h"
#include "modes/Stone_Activation.h"
#include "modes/Stones.h"
#include "platform/engine/Animator.h"
#include "tests/modes/ModesFixture.h"

namespace bd::test {
namespace {

// ---- the helicopter course ----

struct FlagCase {
    float z;
    bool flag;   // Vehicles_State: true = traffic may move
};

const FlagCase kHelicopterCases[] = {
    {1400, false},      {1430, false},       {1415, false},       {1399.99f, true},   {1430.01f, true},
    {935, false},       {936, true},         {0, false},          {-200, false},      {-3950, false},
    {-3733, false},     {-3732.9f, true},    {-9500, false},      {-11079, true},     {-11080, false},
    {-11080.01f, false},{-50000, false},     {2000, true},
};

class HelicopterStretchTest : public ModesTest, public ::testing::WithParamInterface<FlagCase> {};

// Catches open bounds, a missing stretch and a course end that lets traffic move again.
TEST_P(HelicopterStretchTest, FlagIsFalseExactlyInsideAStretch) {
    const FlagCase& c = GetParam();
    SceneObject& player = Make("Rider", {0, 0, c.z}, "bicycle");
    auto& heli = player.AddComponent<HelicopterModeStones>();
    heli.Vehicles_State = !c.flag;   // the frame must set it either way
    Step();
    EXPECT_EQ(heli.Vehicles_State, c.flag) << "z = " << c.z;
}

INSTANTIATE_TEST_SUITE_P(Bounds, HelicopterStretchTest, ::testing::ValuesIn(kHelicopterCases));

// ---- the stones course ----

struct StonesCase {
    float z;
    bool flag;
    bool vehiclesRunning;   // the "Vehicles" animators
    bool allRunning;        // the "AllVehicles" animator
    bool plane;
    bool rail;
};

const StonesCase kStonesCases[] = {
    // A stretches stop every "Vehicles" object.
    {1400, false, false, true, false, false},
    {1430, false, false, true, false, false},
    {1399.99f, true, true, true, false, false},
    {-3794, false, false, true, true, true},
    // B stretches stop only the "AllVehicles" object.
    {-4700, false, true, false, true, true},
    {-9376, false, true, false, true, true},
    {-10100, false, true, false, true, true},
    {-11000.01f, true, true, true, true, true},
    // B4 is compared in double: the float nearest each bound lies just outside it.
    {-4802.6f, true, true, true, true, true},
    {-4802.5996f, false, true, false, true, true},
    {-4585.07f, true, true, true, true, true},
    {-4585.0703f, false, true, false, true, true},
    // Between stretches: the plane appears at -865, the rail starts at RailsDistance (-1200).
    {-864.9f, true, true, true, false, false},
    {-865, true, true, true, true, false},
    {-1199.9f, true, true, true, true, false},
    {-1200, true, true, true, true, true},
};

class StonesCourse : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        player = &Make("Rider", {0, 0, 2000}, "bicycle");
        stones = &player->AddComponent<Stones>();
        for (int i = 0; i < 2; ++i) cars.push_back(&Make("Car", {}, "Vehicles").AddComponent<Animator>());
        convoy = &Make("Convoy", {}, "AllVehicles").AddComponent<Animator>();
        plane = &Make("Plane");
        plane->SetActive(false);
        rail = &Make("Rail").AddComponent<Animator>();
        rail->SetEnabled(false);
        stones->Plane = plane;
        stones->Rail = rail->ObjectRef();
    }
    void At(float z) {
        player->SetPosition({0, 0, z});
        Step();
    }
    bool CarsRunning() const { return cars[0]->Enabled() && cars[1]->Enabled(); }
    bool CarsStopped() const { return !cars[0]->Enabled() && !cars[1]->Enabled(); }

    SceneObject* player = nullptr;
    Stones* stones = nullptr;
    std::vector<Animator*> cars;
    Animator* convoy = nullptr;
    SceneObject* plane = nullptr;
    Animator* rail = nullptr;
};

class StonesStretchTest : public StonesCourse, public ::testing::WithParamInterface<StonesCase> {};

// Catches open or single-precision bounds, the wrong traffic stopped, and the plane or rail
// switched on at the wrong distance.
TEST_P(StonesStretchTest, OneFrameAtZ) {
    const StonesCase& c = GetParam();
    At(c.z);
    SCOPED_TRACE(testing::Message() << "z = " << c.z);
    EXPECT_EQ(stones->Vehicles_State, c.flag);
    EXPECT_EQ(CarsRunning(), c.vehiclesRunning);
    if (!c.vehiclesRunning) {
        EXPECT_TRUE(CarsStopped());
    }
    EXPECT_EQ(convoy->Enabled(), c.allRunning);
    EXPECT_EQ(plane->ActiveSelf(), c.plane);
    EXPECT_EQ(rail->Enabled(), c.rail);
}

INSTANTIATE_TEST_SUITE_P(Bounds, StonesStretchTest, ::testing::ValuesIn(kStonesCases));

// Catches traffic that stays stopped after an A stretch, and "AllVehicles" traffic restarted.
TEST_F(StonesCourse, TrafficResumesAfterAStretchButNotAfterBStretch) {
    At(1410);
    ASSERT_TRUE(CarsStopped());
    At(1000);
    EXPECT_TRUE(CarsRunning());
    EXPECT_TRUE(stones->Vehicles_State);

    At(-4700);
    ASSERT_FALSE(convoy->Enabled());
    At(-5000);
    EXPECT_TRUE(stones->Vehicles_State);
    EXPECT_FALSE(convoy->Enabled()) << "the convoy is never started again";
    At(1410);   // back into an A stretch and out: still no restart of the convoy
    At(1000);
    EXPECT_FALSE(convoy->Enabled());
}

// Catches a flag reset to true by a course without "Vehicles" traffic.
TEST_F(ModesTest, WithoutVehiclesTheStonesFlagKeepsItsLastValue) {
    SceneObject& rider = Make("Rider", {0, 0, -4700}, "bicycle");
    auto& stones = rider.AddComponent<Stones>();
    stones.Plane = Make("Plane");
    stones.Rail = Make("Rail");
    Make("Convoy", {}, "AllVehicles").AddComponent<Animator>();
    stones.Rail->AddComponent<Animator>();
    Step();
    ASSERT_FALSE(stones.Vehicles_State);
    rider.SetPosition({0, 0, -5000});
    Step();
    EXPECT_FALSE(stones.Vehicles_State);
    EXPECT_TRUE(world.ErrorLines().empty());
}

// ---- rocks ----

class RockTest : public StonesCourse {
protected:
    RigidBody& Rock(float waitTime) {
        SceneObject& rock = Make("Rock", {0, 20, 0});
        rock.AddComponent<BoxCollider>();
        auto& body = rock.AddComponent<RigidBody>();
        body.isKinematic = true;
        rock.AddComponent<Stone_Activation>().waitTime = waitTime;
        return body;
    }
};

// Catches a rock let go on the frame the flag drops (or never), and a rock held again later.
TEST_F(RockTest, WaitTimeZeroFallsOnTheNextFrame) {
    RigidBody& body = Rock(0);
    Step(3);
    ASSERT_TRUE(body.isKinematic) << "the flag is true outside the stretches";
    At(1410);
    EXPECT_TRUE(body.isKinematic) << "released on the frame the flag went false";
    Step();
    EXPECT_FALSE(body.isKinematic);
    float y = body.Object().Position().y;
    At(1000);   // the flag is true again: the rock stays released and falls
    Step(10);
    EXPECT_FALSE(body.isKinematic);
    EXPECT_LT(body.Object().Position().y, y);
}

// Catches a wait counted from the wrong frame, or restarted by every later frame with the flag down.
TEST_F(RockTest, FirstWaitToEndReleasesTheRock) {
    RigidBody& body = Rock(0.5f);
    Step();
    At(1410);
    Run(0.4f);
    EXPECT_TRUE(body.isKinematic);
    Run(0.2f);
    EXPECT_FALSE(body.isKinematic);
}

// Catches a rock of the helicopter scene reading the stones script's flag, or the reverse. Both
// scripts sit on the rider, disabled so that only the flags the case sets are there to read.
TEST_F(ModesTest, RockReadsTheFlagOfItsCourse) {
    struct Case {
        const char* scene;
        bool helicopterFlag, stonesFlag;
        bool released;
    } cases[] = {
        {"HeliCopterMode", false, true, true},
        {"HeliCopterMode", true, false, false},
        {"Stones Course", false, true, false},
        {"Stones Course", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " helicopter " << c.helicopterFlag << " stones " << c.stonesFlag);
        World w;
        RigidBody* body = nullptr;
        auto scenes = std::make_shared<CodeScenes>();
        scenes->scenes.push_back({c.scene, [&](World& sw) {
                                      SceneObject& rider = sw.CreateObject("Rider");
                                      rider.SetTag("bicycle");
                                      auto& heli = rider.AddComponent<HelicopterModeStones>();
                                      heli.Vehicles_State = c.helicopterFlag;
                                      heli.SetEnabled(false);
                                      auto& stones = rider.AddComponent<Stones>();
                                      stones.Vehicles_State = c.stonesFlag;
                                      stones.SetEnabled(false);
                                      SceneObject& rock = sw.CreateObject("Rock", nullptr);
                                      rock.AddComponent<BoxCollider>();
                                      body = &rock.AddComponent<RigidBody>();
                                      body->isKinematic = true;
                                      rock.AddComponent<Stone_Activation>();
                                  }});
        w.SetSceneSource(scenes);
        w.LoadSceneNow(0);
        for (int i = 0; i < 3; ++i) w.Tick(w.FixedDeltaTime());
        EXPECT_EQ(!body->isKinematic, c.released);
        EXPECT_TRUE(w.ErrorLines().empty());
    }
}

// ---- a bullet ----

// Writes down when the rider was hit, so the test can count the 0.3 s from there.
class HitClock : public Component {
public:
    double hitAt = -1;
    void OnCollisionEnter(Collision&) override {
        if (hitAt < 0) hitAt = GetWorld().GameTime();
    }
};

struct BulletCase {
    const char* tag;
    bool fails;
};

class BulletTest : public ModesTest, public ::testing::WithParamInterface<BulletCase> {};

// Catches a failure shown at once, never, or for any object that hits the rider.
TEST_P(BulletTest, OnlyABulletFailsTheLevelAfterThreeTenths) {
    const BulletCase& c = GetParam();
    SceneObject& rider = Mover("Rider", {0, 0, 0}, "bicycle");
    auto& heli = rider.AddComponent<HelicopterModeStones>();
    auto& clock = rider.AddComponent<HitClock>();
    SceneObject& panel = Make("Level Failed");
    panel.SetActive(false);
    heli.Levelfail = panel;
    SceneObject& shot = Make("Shot", {0, 0, 3}, c.tag);
    shot.AddComponent<SphereCollider>().radius = 0.2f;
    auto& body = shot.AddComponent<RigidBody>();
    body.useGravity = false;
    body.velocity = {0, 0, -20};
    for (int i = 0; i < 20 && clock.hitAt < 0; ++i) Step();
    ASSERT_GE(clock.hitAt, 0) << "the shot never reached the rider";
    while (world.GameTime() < clock.hitAt + 0.25) Step();
    EXPECT_FALSE(panel.ActiveSelf());
    EXPECT_EQ(world.TimeScale(), 1.0f);
    Step(5);   // to 0.35 s; the frames stop counting game time once the level has failed
    EXPECT_EQ(panel.ActiveSelf(), c.fails);
    EXPECT_EQ(world.TimeScale(), c.fails ? 0.0f : 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Tags, BulletTest,
                         ::testing::Values(BulletCase{"Bullet", true}, BulletCase{"Untagged", false},
                                           BulletCase{"bullet", false}, BulletCase{"Vehicles", false}));

}  // namespace
}  // namespace bd::test
