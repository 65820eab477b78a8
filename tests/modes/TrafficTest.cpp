// The small scene scripts of the extra modes: checkpoints, traffic waypoints, slope setters, the
// upright keeper, movers, the teleport zone, the police check-in point, the level opener and the
// forest-level gate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/ChangeLocation.h"
#include "modes/CheckInScript.h"
#include "modes/CheckPoint.h"
#include "modes/DestinationForNavmesh.h"
#include "modes/FromLevelSix.h"
#include "modes/MSKExtensionMultiPlayerBike.h"
#include "modes/MoveTowardsTarget.h"
#include "modes/NextDestination.h"
#include "modes/levels.h"
#include "modes/setXAxisForNavMesh.h"
#include "modes/setZaxisRotaion.h"
#include "platform/engine/Audio.h"
#include "platform/engine/SettingsStore.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSystem.h"
#include "platform/vehicle/VehicleCamera.h"
#include "tests/modes/ModesFixture.h"

namespace bd::test {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// ---- bicycle checkpoints ----

class CheckPointTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        sound = &Make("Checkpoint Sound").AddComponent<AudioSource>();
        rider = &Mover("Rider", {10, 0, 20}, "bicycle");
        checkpoint = &Zone("Checkpoint", {0, 0, 0}, {4, 4, 1});
        checkpoint->AddComponent<CheckPoint>();
        subscription = CheckPoint::OnCheckPointEnter.Subscribe(*sound, [this] { ++raised; });
        Step();   // the first frame finds the rider and the sound
    }
    void TearDown() override {
        CheckPoint::OnCheckPointEnter.Unsubscribe(subscription);
        ModesTest::TearDown();
    }
    SceneObject* rider = nullptr;
    SceneObject* checkpoint = nullptr;
    AudioSource* sound = nullptr;
    uint64_t subscription = 0;
    int raised = 0;
};

// Catches a checkpoint that lingers after a touch, a sound played per step, an event not raised.
TEST_F(CheckPointTest, TouchedByTheRiderItGoesAtOnceWithOneSound) {
    rider->SetPosition({0, 0, 0.2f});
    Step();
    EXPECT_FALSE(checkpoint->ActiveSelf());
    EXPECT_EQ(sound->playCount, 1);
    EXPECT_EQ(raised, 1);
    Step(5);   // the rider stays where the checkpoint was
    EXPECT_EQ(sound->playCount, 1);
    EXPECT_EQ(raised, 1);
}

// Catches a checkpoint taken by anything that enters it.
TEST_F(CheckPointTest, OtherObjectsDoNotTakeIt) {
    Mover("Car", {0, 0, 0}, "Traffic");
    Step(3);
    EXPECT_TRUE(checkpoint->ActiveSelf());
    EXPECT_EQ(sound->playCount, 0);
    EXPECT_EQ(raised, 0);
}

// Catches a missed checkpoint removed too early, never, or on the wrong side of the rider.
TEST_F(CheckPointTest, AMissedOneGoesOnceTheRiderIsMoreThan15Past) {
    struct Case {
        float riderZ;
        bool removed;
    } cases[] = {{5, false}, {-14.9f, false}, {-15, false}, {-15.1f, true}, {-40, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rider at z " << c.riderZ);
        // The previous case may have removed it already.
        if (SceneObject* old = world.FindPath("Checkpoint")) world.Destroy(*old);
        Step();
        checkpoint = &Zone("Checkpoint", {0, 0, 0}, {4, 4, 1});
        checkpoint->AddComponent<CheckPoint>();
        rider->SetPosition({10, 0, c.riderZ});   // beside the course: never touches it
        Step(2);
        EXPECT_EQ(world.FindPath("Checkpoint") == nullptr, c.removed);
        EXPECT_EQ(sound->playCount, 0);
    }
}

// ---- class-wide events ----

class Listener : public Component {
public:
    std::vector<int>* heard = nullptr;
    int label = 0;
    uint64_t id = 0;
    void OnEnable() override {
        id = CheckInScript::DisablePoliceMan.Subscribe(*this, [this](int32_t i) { heard->push_back(label * 100 + i); });
    }
    void OnDisable() override { CheckInScript::DisablePoliceMan.Unsubscribe(id); }
};

class Forgetful : public Component {
public:
    int* calls = nullptr;
    void OnEnable() override {
        if (calls) CheckPoint::OnCheckPointEnter.Subscribe(*this, [c = calls] { ++*c; });   // never unsubscribes
    }
};

// Catches handlers called while disabled, twice after re-enabling, or after their owner is gone.
TEST_F(ModesTest, EventSubscribersFollowEnableDisableAndDestruction) {
    std::vector<int> heard;
    auto& a = Make("A").AddComponent<Listener>();
    a.heard = &heard;
    a.label = 1;
    auto& b = Make("B").AddComponent<Listener>();
    b.heard = &heard;
    b.label = 2;
    CheckInScript::DisablePoliceMan.Raise(3);
    EXPECT_EQ(heard, (std::vector<int>{103, 203}));

    heard.clear();
    a.SetEnabled(false);
    CheckInScript::DisablePoliceMan.Raise(4);
    EXPECT_EQ(heard, (std::vector<int>{204}));

    heard.clear();
    a.SetEnabled(true);
    world.Destroy(b.Object());
    Step();
    CheckInScript::DisablePoliceMan.Raise(5);
    EXPECT_EQ(heard, (std::vector<int>{105}));
    world.Destroy(a.Object());
    Step();
    EXPECT_FALSE(CheckInScript::DisablePoliceMan.HasSubscribers());

    // A subscriber that never unsubscribes is still never called once its owner is destroyed.
    int calls = 0;
    auto& f = Make("F").AddComponent<Forgetful>();
    f.calls = &calls;
    f.SetEnabled(false);
    f.SetEnabled(true);   // subscribes now that it knows where to count
    CheckPoint::OnCheckPointEnter.Raise();
    ASSERT_EQ(calls, 1);
    world.Destroy(f.Object());
    Step();
    EXPECT_FALSE(CheckPoint::OnCheckPointEnter.HasSubscribers());
    CheckPoint::OnCheckPointEnter.Raise();
    EXPECT_EQ(calls, 1);
}

// ---- traffic over the navigation mesh ----

class TrafficNavTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        ASSERT_TRUE(NavSystem::Of(world).SetGeometry({NavBox{{0, -0.5f, 0}, {30, 0.5f, 30}, Quat::Identity(), true}}));
    }
    NavMeshAgent& Car(Vec3 at, const std::string& tag = "Traffic") {
        SceneObject& car = Mover("Car", at, tag);
        return car.AddComponent<NavMeshAgent>();
    }
};

// Catches a destination set once instead of every step, a collider left off for good, and a
// collider switched on again while a later step's wait is still running.
TEST_F(TrafficNavTest, WaypointSendsTheCarOnEveryStepAndFreesTheNextOneASecondAfterTheLast) {
    SceneObject& next = Zone("Waypoint 2", {0, 1, 20});
    auto& nextBox = *next.GetComponent<BoxCollider>();
    SceneObject& waypoint = Zone("Waypoint 1", {0, 1, 0}, {4, 2, 4});
    waypoint.AddComponent<NextDestination>().nextPoint = next;
    NavMeshAgent& agent = Car({0, 0, 0});
    agent.isStopped = true;   // stands in the waypoint until the test moves it out
    Step();
    for (int i = 0; i < 5; ++i) {
        next.SetPosition({float(i), 1, 20});   // a moving target shows a fresh destination per step
        Step();
        ExpectNear(agent.destination, {float(i), 0, 20}, 0.3f);
        EXPECT_FALSE(nextBox.Enabled()) << "step " << i;
    }
    agent.Object().SetPosition({-10, 0, -10});   // out of the waypoint
    Step();   // the first step without the car: the last stay was the step before
    Run(0.5f);
    EXPECT_FALSE(nextBox.Enabled()) << "the last step's wait still runs";
    Run(0.6f);
    EXPECT_TRUE(nextBox.Enabled());
    Run(2);
    EXPECT_TRUE(nextBox.Enabled());
    EXPECT_TRUE(world.ErrorLines().empty());
}

// Catches waypoints steering cars without an agent or objects that are not traffic.
TEST_F(TrafficNavTest, WaypointIgnoresWhatIsNotATrafficCarWithAnAgent) {
    SceneObject& next = Zone("Waypoint 2", {0, 1, 20});
    SceneObject& waypoint = Zone("Waypoint 1", {0, 1, 0}, {4, 2, 4});
    waypoint.AddComponent<NextDestination>().nextPoint = next;
    NavMeshAgent& bus = Car({0, 0, 0}, "Bus");
    bus.isStopped = true;
    Mover("Cart", {0.5f, 0, 0}, "Traffic");   // traffic without an agent
    Step(3);
    EXPECT_TRUE(next.GetComponent<BoxCollider>()->Enabled());
    EXPECT_FALSE(bus.hasPath);
    EXPECT_TRUE(world.ErrorLines().empty());
}

// Catches a destination sent before the first frame or to the wrong point.
TEST_F(TrafficNavTest, DestinationForNavmeshSendsItsOwnAgentOnTheFirstFrame) {
    SceneObject& goal = Make("Goal", {8, 0, 8});
    NavMeshAgent& agent = Car({0, 0, 0});
    agent.Object().AddComponent<DestinationForNavmesh>().destinationPoint = goal;
    Step();
    EXPECT_TRUE(agent.hasPath);
    ExpectNear(agent.destination, {8, 0, 8}, 0.2f);
}

// ---- slope setter and upright keeper ----

// Catches the pitch written to the trigger instead of the car, the car's own yaw kept, and a
// reaction to objects that are not traffic.
TEST_F(ModesTest, SlopeSetterPitchesTrafficToTheTriggersHeading) {
    SceneObject& slope = Zone("Slope", {0, 0, 0}, {4, 4, 4});
    slope.SetEulerAngles({0, 90, 10});
    slope.AddComponent<setXAxisForNavMesh>();
    SceneObject& car = Mover("Car", {0, 0, 0}, "Traffic");
    car.SetEulerAngles({0, 30, 0});
    SceneObject& bike = Mover("Bike", {0.5f, 0, 0}, "bicycle");
    Step(3);   // an enter, then two steps of staying
    ExpectNear(car.EulerAngles(), {345, 90, 10}, 0.01f);
    ExpectNear(bike.EulerAngles(), {0, 0, 0}, 0.01f);
    ExpectNear(slope.EulerAngles(), {0, 90, 10}, 0.01f);
    std::vector<std::string> log = world.LogLines();
    EXPECT_EQ(log, std::vector<std::string>(2, "settle x direction "));
}

// Catches a roll that is not cleared, cleared every frame instead of every 5 s, or pitch lost.
TEST_F(ModesTest, UprightKeeperClearsTheRollEveryFiveSeconds) {
    SceneObject& car = Make("Car");
    car.SetEulerAngles({10, 40, 25});
    car.AddComponent<setZaxisRotaion>();
    Step(2);
    ExpectNear(car.EulerAngles(), {10, 40, 0}, 0.01f);
    car.SetEulerAngles({10, 40, 25});
    Run(4.8f);
    ExpectNear(car.EulerAngles(), {10, 40, 25}, 0.01f);
    Run(0.4f);
    ExpectNear(car.EulerAngles(), {10, 40, 0}, 0.01f);
}

// ---- mover ----

// Catches a standing mover that ignores the chosen vehicle, and motion off the forward axis.
TEST_F(ModesTest, StandingMoverTakesTheTargetOfTheChosenVehicle) {
    struct Case {
        int selectedTruck;   // 0: never stored
        const char* target;
    } cases[] = {{0, "Target 1"}, {1, "Target 1"}, {2, "Target 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selectedTruck);
        World w;
        if (c.selectedTruck) w.Settings().SetInt("SelectedTruck", c.selectedTruck);
        SceneObject& t1 = w.CreateObject("Target 1");
        t1.SetPosition({0, 0, 10});
        SceneObject& t2 = w.CreateObject("Target 2");
        t2.SetPosition({10, 0, 0});
        SceneObject* plane = nullptr;
        {
            World::BuildScope scope(w);   // the fields are set before the mover is enabled
            plane = &w.CreateObject("Plane");
            auto& m = plane->AddComponent<MoveTowardsTarget>();
            m.allTargets = {t1, t2};
            m.standing = true;
            m.speed = 6;
        }
        w.Tick(0.25f);
        EXPECT_EQ(plane->GetComponent<MoveTowardsTarget>()->target.Get(), w.Find(c.target));
        // The first frame moves along the plane's own forward (+z), then it turns to the target.
        ExpectNear(plane->Position(), {0, 0, 1.5f});
        Vec3 towards = (w.Find(c.target)->Position() - plane->Position()).Normalized();
        ExpectNear(plane->Forward(), towards);
    }
}

// Catches a vehicle number past the list that is not stopped at the error boundary.
TEST_F(ModesTest, StandingMoverWithAnUnknownVehicleReportsOneError) {
    world.Settings().SetInt("SelectedTruck", 3);
    SceneObject& t1 = Make("Target 1", {0, 0, 10});
    {
        World::BuildScope scope(world);
        auto& m = Make("Plane").AddComponent<MoveTowardsTarget>();
        m.allTargets = {t1};
        m.standing = true;
    }
    EXPECT_EQ(world.ErrorLines().size(), 1u);
}

// ---- teleport zone ----

// Catches the picture left up, the jump done for non-players, and the rotation changed.
TEST_F(ModesTest, TeleportZoneMovesThePlayerBehindAPictureForThreeSeconds) {
    SceneObject& there = Make("There", {50, 2, 50});
    there.SetEulerAngles({0, 180, 0});
    SceneObject& picture = Make("Picture");
    picture.SetActive(false);
    SceneObject& zone = Zone("Zone", {0, 0, 0});
    auto& cl = zone.AddComponent<ChangeLocation>();
    cl.newLocation = there;
    cl.animatedImage = picture;
    SceneObject& car = Mover("Car", {0.5f, 0, 0}, "Traffic");
    Step(2);
    EXPECT_FALSE(picture.ActiveSelf());
    ExpectNear(car.Position(), {0.5f, 0, 0});

    world.Destroy(car);
    SceneObject& mother = Mover("Mother", {8, 0, 0}, "Player");
    mother.SetEulerAngles({0, 45, 0});
    Step();
    mother.SetPosition({0, 0, 0});
    Step();
    EXPECT_TRUE(picture.ActiveSelf());
    ExpectNear(mother.Position(), {50, 2, 50});
    ExpectNear(mother.EulerAngles(), {0, 45, 0}, 0.01f);
    Run(2.9f);
    EXPECT_TRUE(picture.ActiveSelf());
    Run(0.2f);
    EXPECT_FALSE(picture.ActiveSelf());
}

// ---- police check-in point ----

class CheckInTest : public ModesTest {
protected:
    void SetUp() override {
        ModesTest::SetUp();
        for (int i = 0; i < 3; ++i) placed.push_back(&Make("Officer " + std::to_string(i + 1)));
        {
            World::BuildScope scope(world);   // the list is filled before the point is created
            point = &Zone("Point", {0, 0, 0});
            auto& ci = point->AddComponent<CheckInScript>();
            for (SceneObject* p : placed) ci.policemen.push_back(*p);
        }
        Step();
    }
    void Arrive() {
        Mover("Policeman", {0, 0, 0}, "Policeman");
        Step();
    }
    std::vector<bool> Shown() const {
        std::vector<bool> out;
        for (SceneObject* p : placed) out.push_back(p->ActiveSelf());
        return out;
    }
    std::vector<SceneObject*> placed;
    SceneObject* point = nullptr;
};

// Catches policemen shown at the start, the wrong place filled, the last place never filled, an
// arrival past the last place that breaks the point, and arrivals left standing.
TEST_F(CheckInTest, EachArrivalFillsTheNextPlace) {
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    const std::vector<std::vector<bool>> after = {{true, false, false}, {true, true, false}, {true, true, true}, {true, true, true}};
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i + 1);
        Arrive();
        EXPECT_EQ(Shown(), after[i]);
        EXPECT_EQ(GameConstant::policeCountOnPoint, int(i) + 1);
        EXPECT_EQ(world.LogLines().back(), " sub Total count is :  " + std::to_string(i + 1));
        EXPECT_TRUE(world.FindAllWithTag("Policeman").empty());
    }
    EXPECT_TRUE(world.ErrorLines().empty());
}

// Catches an event that reaches disabled points or hides the wrong place.
TEST_F(CheckInTest, DisablePoliceManHidesThatPlaceAtEveryEnabledPoint) {
    GameConstant::totalPoliceMen = 1;   // a place already taken elsewhere: arrivals start at the second
    Arrive();
    Arrive();
    ASSERT_EQ(Shown(), (std::vector<bool>{false, true, true}));
    CheckInScript::DisablePoliceMan.Raise(3);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    point->GetComponent<CheckInScript>()->SetEnabled(false);
    CheckInScript::DisablePoliceMan.Raise(2);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    point->GetComponent<CheckInScript>()->SetEnabled(true);
    for (int index : {0, 4, 2}) CheckInScript::DisablePoliceMan.Raise(index);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
}

// ---- level opener ----

// Catches a cut-scene played with time 0, objects left on, and the shots switched out of order.
TEST_F(ModesTest, LevelOpenerSwitchesOffAndPlaysTheCutSceneOnTime) {
    struct Case {
        float time;
        bool plays;
    } cases[] = {{0, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        World w;
        std::vector<SceneObject*> shots, off;
        for (int i = 0; i < 3; ++i) shots.push_back(&w.CreateObject("Shot " + std::to_string(i)));
        shots[2]->SetActive(false);
        for (int i = 0; i < 2; ++i) off.push_back(&w.CreateObject("Off " + std::to_string(i)));
        auto& opener = w.CreateObject("Opener").AddComponent<levels>();
        opener.time = c.time;
        for (SceneObject* s : shots) opener.cutscene.push_back(*s);
        for (SceneObject* o : off) opener.turnOff.push_back(*o);
        auto run = [&](float seconds) {
            for (int i = 0; i < int(seconds / 0.02f + 0.5f); ++i) w.Tick(0.02f);
        };
        run(0.02f);
        EXPECT_FALSE(off[0]->ActiveSelf());
        EXPECT_FALSE(off[1]->ActiveSelf());
        run(1.9f);
        EXPECT_FALSE(shots[2]->ActiveSelf());
        run(0.2f);
        EXPECT_EQ(shots[2]->ActiveSelf(), c.plays);
        EXPECT_TRUE(shots[0]->ActiveSelf());
        run(1.0f);
        EXPECT_EQ(shots[0]->ActiveSelf(), !c.plays);
        EXPECT_EQ(shots[1]->ActiveSelf(), !c.plays);
        EXPECT_TRUE(w.ErrorLines().empty());
    }
}

// ---- forest-level gate ----

// Catches the comparison turned round, made inclusive, or the default level not taken as 1.
TEST_F(ModesTest, FromLevelSixExistsOnlyAboveTheLimit) {
    struct Case {
        int forestLevel;   // 0: never stored (reads 1)
        float upperLimit;
        bool stays;
    } cases[] = {{5, 5, false}, {6, 5, true}, {0, 5, false}, {0, 0.5f, true}, {1, 1, false}, {10, 9.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.forestLevel << " limit " << c.upperLimit);
        World w;
        if (c.forestLevel) w.Settings().SetInt("forestLevelNumber", c.forestLevel);
        SceneObject& o = w.CreateObject("Bridge");
        o.AddComponent<FromLevelSix>().upperLimit = c.upperLimit;
        w.Tick(0.02f);
        EXPECT_EQ(o.ActiveSelf(), c.stays);
    }
}

// ---- rider set-up ----

// Catches the 1-based pick read as a 0-based position (or the reverse), riders left showing, and a
// camera that does not follow the chosen rider.
TEST_F(ModesTest, RiderSetUpShowsThePickedPositionAndPointsTheCameraAtIt) {
    struct Case {
        int currentPlayer;
        std::vector<bool> shown;
        int followed;   // -1: none
    } cases[] = {{1, {false, true, false}, 1}, {2, {false, false, true}, 2}, {0, {true, false, false}, 0}, {3, {false, false, false}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentPlayer);
        World w;
        GameConstant::currentPlayer = c.currentPlayer;
        auto& camera = w.CreateObject("Bike Camera").AddComponent<VehicleCamera>();
        auto& setUp = w.CreateObject("Riders").AddComponent<MSKExtensionMultiPlayerBike>();
        setUp.bikeCameraScript = camera;
        std::vector<SceneObject*> riders;
        for (int i = 0; i < 3; ++i) {
            riders.push_back(&w.CreateObject("Rider " + std::to_string(i)));
            riders.back()->SetPosition({10.0f * i, 0, 0});
            setUp.players.push_back(*riders.back());
        }
        w.Tick(1 / 60.f);
        std::vector<bool> shown;
        for (SceneObject* r : riders) shown.push_back(r->ActiveSelf());
        EXPECT_EQ(shown, c.shown);
        if (c.followed < 0) {
            EXPECT_TRUE(camera.target.IsNull());
            continue;
        }
        EXPECT_EQ(camera.target.Get(), riders[c.followed]);
        // Behind the rider (who faces +z) and above it, looking at it.
        ExpectNear(camera.Object().Position(), riders[c.followed]->Position() + Vec3{0, camera.height, -camera.distance});
        EXPECT_GT(Dot(camera.Object().Forward(), Vec3::Forward()), 0.8f);
        EXPECT_TRUE(w.ErrorLines().empty());
    }
}

}  // namespace
}  // namespace bd::test
