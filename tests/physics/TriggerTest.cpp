#include <gtest/gtest.h>

#include <functional>

#include "tests/physics/PhysicsFixture.h"

namespace bd::test {
namespace {

using TriggerTest = PhysicsFixture;

// What stands in the zone decides whether the pair reports at all.
struct PairCase {
    const char* what;
    std::function<void(SceneObject&)> equip;
    bool reports;
};

const PairCase kPairs[] = {
    {"static collider, no body", [](SceneObject& o) { o.AddComponent<BoxCollider>(); }, false},
    {"static trigger, no body", [](SceneObject& o) { o.AddComponent<SphereCollider>().isTrigger = true; }, false},
    {"character controller", [](SceneObject& o) { o.AddComponent<CharacterController>(); }, true},
    {"kinematic rigid body",
     [](SceneObject& o) {
         o.AddComponent<BoxCollider>();
         o.AddComponent<RigidBody>().isKinematic = true;
     },
     true},
    {"floating dynamic rigid body",
     [](SceneObject& o) {
         o.AddComponent<SphereCollider>();
         o.AddComponent<RigidBody>().useGravity = false;
     },
     true},
    {"trigger on a kinematic body",
     [](SceneObject& o) {
         o.AddComponent<CapsuleCollider>().isTrigger = true;
         o.AddComponent<RigidBody>().isKinematic = true;
     },
     true},
};

// Catches pairs reported without a moving side, and moving sides that are never seen.
TEST_F(TriggerTest, PairReportsOnlyWhenOneSideHasABodyOrController) {
    for (const PairCase& c : kPairs) {
        SCOPED_TRACE(c.what);
        events.clear();
        SceneObject& zone = Zone("Zone", {0, 3, 0});
        SceneObject& visitor = world.CreateObject("Visitor");
        visitor.SetPosition({0, 3, 0});
        c.equip(visitor);
        Record(visitor);
        Step();
        std::vector<std::string> expected;
        if (c.reports) expected = {"Zone enter Visitor", "Visitor enter Zone"};
        EXPECT_EQ(events, expected);
        world.Destroy(zone);
        world.Destroy(visitor);
        Step();
    }
}

// Catches stay on the entering step, a repeated enter, and exit without leaving.
TEST_F(TriggerTest, EnterOnceStayEachStepExitOnLeaving) {
    Zone("Zone", {0, 1, 5});
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    Step(3);
    EXPECT_TRUE(events.empty());
    cc.Move({0, 0, 5});
    Step(4);
    cc.Move({0, 0, 0.2f});   // still inside
    Step(1);
    cc.Move({0, 0, 5});
    Step(3);
    EXPECT_EQ(Count("Zone enter Mother"), 1);
    EXPECT_EQ(Count("Zone stay Mother"), 4);
    EXPECT_EQ(Count("Zone exit Mother"), 1);
    EXPECT_EQ(events.front(), "Zone enter Mother");
    EXPECT_EQ(events.back(), "Zone exit Mother");
}

// A controller moved by a script's every-frame hook is seen on the following steps.
class Stroll : public Component {
public:
    Vec3 perFrame;
    void OnFrame() override { Object().GetComponent<CharacterController>()->Move(perFrame); }
};

TEST_F(TriggerTest, MovesMadeDuringTheFrameReachTheNextStep) {
    Zone("Zone", {0, 1, 3});
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    cc.Object().AddComponent<Stroll>().perFrame = {0, -0.01f, 0.1f};
    Step(80);   // 8 units: through the 2-unit zone and out
    EXPECT_EQ(Count("Zone enter Mother"), 1);
    EXPECT_EQ(Count("Zone exit Mother"), 1);
    EXPECT_GT(Count("Zone stay Mother"), 10);
}

// Catches the next zone's enter being undone by the last zone's exit in the same step.
TEST_F(TriggerTest, LeavingIsReportedBeforeEnteringTheNextZone) {
    Zone("A", {0, 1, 0});
    Zone("B", {0, 1, 3});
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    Step();
    events.clear();
    cc.Move({0, 0, 3});
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"A exit Mother", "B enter Mother"}));
}

// Switching off either side while inside forgets the pair silently; coming back while still
// inside is a fresh enter.
struct SilentCase {
    const char* what;
    std::function<void(SceneObject& zone, SceneObject& mother)> off, on;
};

const SilentCase kSilent[] = {
    {"zone deactivated", [](SceneObject& z, SceneObject&) { z.SetActive(false); },
     [](SceneObject& z, SceneObject&) { z.SetActive(true); }},
    {"mother deactivated", [](SceneObject&, SceneObject& m) { m.SetActive(false); },
     [](SceneObject&, SceneObject& m) { m.SetActive(true); }},
    {"zone collider disabled", [](SceneObject& z, SceneObject&) { z.GetComponent<BoxCollider>()->SetEnabled(false); },
     [](SceneObject& z, SceneObject&) { z.GetComponent<BoxCollider>()->SetEnabled(true); }},
    {"controller disabled",
     [](SceneObject&, SceneObject& m) { m.GetComponent<CharacterController>()->SetEnabled(false); },
     [](SceneObject&, SceneObject& m) { m.GetComponent<CharacterController>()->SetEnabled(true); }},
    {"zone destroyed", [](SceneObject& z, SceneObject&) { z.GetWorld().Destroy(z); }, nullptr},
    {"mother destroyed", [](SceneObject&, SceneObject& m) { m.GetWorld().Destroy(m); }, nullptr},
};

TEST_F(TriggerTest, NoExitWhenEitherSideGoesAwayInside) {
    for (const SilentCase& c : kSilent) {
        SCOPED_TRACE(c.what);
        SceneObject& zone = Zone("Zone", {0, 1, 0});
        CharacterController& cc = Walker("Mother", {0, 0, 0});
        Record(cc.Object());
        Ref<SceneObject> z = zone, m = cc.Object();
        Step(2);
        events.clear();
        c.off(zone, cc.Object());
        Step(3);
        EXPECT_EQ(Count("Zone exit Mother") + Count("Mother exit Zone"), 0);
        if (c.on) {
            EXPECT_TRUE(events.empty()) << events.front();
            c.on(*z, *m);
            Step();
            EXPECT_EQ(events, (std::vector<std::string>{"Zone enter Mother", "Mother enter Zone"}));
        }
        if (z) world.Destroy(*z);
        if (m) world.Destroy(*m);
        Step();
        events.clear();
    }
}

// A zone that switches itself off in its own enter callback: the other side still hears the
// enter of that step, and nobody hears an exit afterwards.
class OneShot : public Component {
public:
    void OnTriggerEnter(Collider&) override { Object().SetActive(false); }
};

TEST_F(TriggerTest, ZoneSwitchingItselfOffInItsCallbackSendsNoExit) {
    SceneObject& zone = Zone("Zone", {0, 1, 0});
    zone.AddComponent<OneShot>();
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    Record(cc.Object());
    Step(3);
    EXPECT_EQ(events, (std::vector<std::string>{"Zone enter Mother", "Mother enter Zone"}));
}

// Catches steps, and so callbacks, while the game is frozen.
TEST_F(TriggerTest, NothingWhileTheTimeScaleIsZero) {
    Zone("Zone", {0, 1, 3});
    CharacterController& cc = Walker("Mother", {0, 0, 0});
    Step();
    world.SetTimeScale(0);
    cc.Move({0, 0, 3});
    Step(5);
    cc.Move({0, 0, 3});
    Step(5);
    EXPECT_TRUE(events.empty());
    cc.Move({0, 0, -3});   // back inside before time runs again
    world.SetTimeScale(1);
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone enter Mother"}));
}

// Catches callbacks skipped for components that are switched off.
TEST_F(TriggerTest, DisabledScriptsStillHearTheirTrigger) {
    SceneObject& zone = Zone("Zone", {0, 1, 0});
    zone.GetComponent<Recorder>()->SetEnabled(false);
    Walker("Mother", {0, 0, 0});
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone enter Mother"}));
}

// A solid box that becomes a trigger at run time starts reporting on the next step.
TEST_F(TriggerTest, ColliderTurnedIntoATriggerStartsReporting) {
    SceneObject& member = Box("Member", {0, 1, 0}, {1, 2, 1});
    Record(member);
    Walker("Mother", {0.6f, 0, 0});
    Step(2);
    EXPECT_TRUE(events.empty());
    member.GetComponent<BoxCollider>()->SetTrigger(true);
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"Member enter Mother"}));
}

// A dynamic body falling through a zone enters and leaves it; the zone rides on nothing.
TEST_F(TriggerTest, FallingBodyPassesThroughAZone) {
    Zone("Zone", {0, 3, 0}, {4, 1, 4});
    SceneObject& rock = world.CreateObject("Rock");
    rock.SetPosition({0, 6, 0});
    rock.AddComponent<SphereCollider>().radius = 0.25f;
    rock.AddComponent<RigidBody>();
    Step(100);
    EXPECT_EQ(Count("Zone enter Rock"), 1);
    EXPECT_EQ(Count("Zone exit Rock"), 1);
    EXPECT_EQ(Count("Zone hit Rock"), 0);   // touching a trigger is no collision
}

// A parked car in a zone: neither moves, yet what overlaps changes with a collider's settings.
struct StillChange {
    const char* what;
    std::function<void(SceneObject& zone, SceneObject& car)> change;
};

const StillChange kStillChanges[] = {
    {"the zone shrinks away from the car",
     [](SceneObject& z, SceneObject&) { z.GetComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f}; }},
    {"the zone's volume shifts off the car",
     [](SceneObject& z, SceneObject&) { z.GetComponent<BoxCollider>()->center = {0, 0, 4}; }},
    {"the car's body shrinks back out of the zone",
     [](SceneObject&, SceneObject& c) { c.GetComponent<BoxCollider>()->size = {0.1f, 0.1f, 0.1f}; }},
    {"the car's body shifts off the zone",
     [](SceneObject&, SceneObject& c) { c.GetComponent<BoxCollider>()->center = {0, 0, -4}; }},
};

// Catches an overlap kept from an earlier step for a pair whose poses did not change.
TEST_F(TriggerTest, StillPairNoticesAChangedVolume) {
    for (const StillChange& c : kStillChanges) {
        SCOPED_TRACE(c.what);
        events.clear();
        SceneObject& zone = Zone("Zone", {0, 1, 0});
        SceneObject& car = Box("Car", {1.6f, 1, 0}, {2, 1, 2});
        car.AddComponent<RigidBody>().isKinematic = true;
        Step(3);
        EXPECT_EQ(Count("Zone enter Car"), 1);
        EXPECT_EQ(Count("Zone stay Car"), 2);
        c.change(zone, car);
        Step(2);
        EXPECT_EQ(Count("Zone stay Car"), 2);
        EXPECT_EQ(Count("Zone exit Car"), 1);
        world.Destroy(zone);
        world.Destroy(car);
        Step();
    }
}

// An error in one callback is reported and the other scripts still get theirs.
class Faulty : public Component {
public:
    void OnTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
};

TEST_F(TriggerTest, AnErrorInOneCallbackDoesNotStopTheOthers) {
    SceneObject& zone = Box("Zone", {0, 1, 0}, {2, 2, 2}, true);
    zone.AddComponent<Faulty>();
    Record(zone);
    Walker("Mother", {0, 0, 0});
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"Zone enter Mother"}));
    ASSERT_EQ(world.ErrorLines().size(), 1u);
    EXPECT_NE(world.ErrorLines()[0].find("OnTriggerEnter"), std::string::npos);
}

}  // namespace
}  // namespace bd::test
