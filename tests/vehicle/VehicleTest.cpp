#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/vehicle/ReverseHint.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"

namespace bd::test {
namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kHalfLength = 2.0f;   // the test car's box is 1.8 x 1.4 x 4, its bottom at the pivot
// Casts against the 400-wide ground slab land within a couple of centimetres of its top.
constexpr float kGroundTolerance = 0.02f;

// A world with a wide ground slab whose top is at y = 0.
class VehicleTest : public testing::Test {
public:
    World world;

    void SetUp() override { Block("Ground", {0, -0.5f, 0}, {400, 1, 400}); }

    SceneObject& Block(const std::string& name, Vec3 centre, Vec3 size, Quat rotation = Quat()) {
        SceneObject& o = world.CreateObject(name);
        o.SetPosition(centre);
        o.SetRotation(rotation);
        o.AddComponent<BoxCollider>().size = size;
        return o;
    }
    VehicleController& Car(const std::string& name = "Car", Vec3 at = {}) {
        SceneObject& o = world.CreateObject(name);
        o.SetPosition(at);
        auto& box = o.AddComponent<BoxCollider>();
        box.size = {1.8f, 1.4f, 2 * kHalfLength};
        box.center = {0, 0.7f, 0};
        return o.AddComponent<VehicleController>();
    }
    void Run(float seconds, float dt = kDt, const std::function<void()>& eachFrame = {}) {
        for (int i = 0, n = int(std::lround(seconds / dt)); i < n; ++i) {
            world.Tick(dt);
            if (eachFrame) eachFrame();
        }
    }
    void Hold(Key k) { world.GetInput().Press(k); }
    void Let(Key k) { world.GetInput().Release(k); }
    // A plank rising along +Z from z = 10 at `degrees`; its top surface is at y = 0 where it starts.
    void Ramp(float degrees) {
        float t = degrees * mathf::Deg2Rad;
        Vec3 along(0, std::sin(t), std::cos(t)), up(0, std::cos(t), -std::sin(t));
        Block("Ramp", Vec3(0, 0, 10) + along * 5.0f - up * 0.1f, {20, 0.2f, 10}, Quat::Euler(-degrees, 0, 0));
    }
    // Everything but the ground goes; keys up, time running.
    void Clear() {
        for (SceneObject* o : world.Roots())
            if (o->Name() != "Ground") world.Destroy(*o);
        for (int k = 0; k < int(Key::Count); ++k) Let(Key(k));
        world.SetTimeScale(1);
        world.Tick(kDt);
    }
};

void ExpectNearVec(Vec3 a, Vec3 b, float tolerance = 0.05f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

float Heading(const VehicleController& car) { return mathf::DeltaAngle(0, car.Object().EulerAngles().y); }

// ---------------------------------------------------------------- speed

struct SpeedCase {
    const char* what;
    float throttle;
    bool reverse;
    float topSpeed;   // maxSpeed 20, reverseMaxSpeed 6
};

const SpeedCase kSpeeds[] = {
    {"full throttle", 1, false, 20},
    {"half throttle", 0.5f, false, 10},
    {"reverse gear", 1, true, -6},
    {"throttle held back", -1, false, -6},
};

// Catches a vehicle that overshoots or never reaches its top speed, accelerates at the wrong rate,
// or moves against the direction it is driven in.
TEST_F(VehicleTest, SpeedRisesToTheTopSpeedAndHolds) {
    for (const SpeedCase& c : kSpeeds) {
        SCOPED_TRACE(c.what);
        VehicleController& car = Car();
        car.input.throttle = c.throttle;
        car.input.reverse = c.reverse;
        std::vector<float> speeds;
        Run(4, kDt, [&] { speeds.push_back(car.speed); });
        for (size_t i = 1; i < speeds.size(); ++i) ASSERT_GE(std::fabs(speeds[i]), std::fabs(speeds[i - 1]));
        EXPECT_FLOAT_EQ(speeds.back(), c.topSpeed);
        // Reached after |top| / acceleration seconds, within a frame or two.
        auto reached = std::find(speeds.begin(), speeds.end(), c.topSpeed) - speeds.begin();
        EXPECT_NEAR(float(reached + 1) * kDt, std::fabs(c.topSpeed) / car.acceleration, 2 * kDt);
        Vec3 p = car.Object().Position();
        float ramp = c.topSpeed * c.topSpeed / (2 * car.acceleration);
        float expected = std::copysign(ramp + std::fabs(c.topSpeed) * (4 - std::fabs(c.topSpeed) / car.acceleration), c.topSpeed);
        EXPECT_NEAR(p.z, expected, std::fabs(c.topSpeed) * 2 * kDt);
        EXPECT_NEAR(p.x, 0, 1e-4f);
        EXPECT_NEAR(p.y, 0, kGroundTolerance);
        EXPECT_FLOAT_EQ(car.distance, p.z);
        EXPECT_TRUE(car.grounded);
        world.Destroy(car.Object());
        world.Tick(kDt);
    }
}

// ---------------------------------------------------------------- steering

struct TurnCase {
    const char* what;
    float speed;          // reached before measuring
    float steer;
    bool reverse;
    float degreesPerSecond;   // positive: clockwise seen from above
};

// The wheel base is 2.6 and full lock 30 degrees: at 4 units/s the heading turns 4 / 2.6 * tan 30
// radians per second; at 20 it would be far more, and turnRate (90) caps it.
const float kAtFour = 4 / 2.6f * std::tan(30 * mathf::Deg2Rad) * mathf::Rad2Deg;
const TurnCase kTurns[] = {
    {"right, forwards", 4, 1, false, kAtFour},
    {"left, forwards", 4, -1, false, -kAtFour},
    {"half right", 4, 0.5f, false, 4 / 2.6f * std::tan(15 * mathf::Deg2Rad) * mathf::Rad2Deg},
    {"right, backwards", 4, 1, true, -kAtFour},
    {"fast, capped", 20, 1, false, 90},
    {"standing still", 0, 1, false, 0},
};

// Catches a steering sign flipped (in either gear), a turn that ignores speed, and a missing cap.
TEST_F(VehicleTest, HeadingTurnsWithSteeringAndSpeed) {
    for (const TurnCase& c : kTurns) {
        SCOPED_TRACE(c.what);
        VehicleController& car = Car();
        car.maxSpeed = car.reverseMaxSpeed = c.speed;
        car.input.throttle = c.speed > 0 ? 1 : 0;
        car.input.reverse = c.reverse;
        car.input.steer = c.steer;
        Run(3);   // at its speed by now
        ASSERT_NEAR(std::fabs(car.speed), c.speed, 1e-4f);
        float before = Heading(car);
        Run(0.5f);
        EXPECT_NEAR(mathf::DeltaAngle(before, Heading(car)) / 0.5f, c.degreesPerSecond, 0.5f);
        EXPECT_NEAR(car.wheelSteer, c.steer * car.steerAngle, 1e-4f);
        world.Destroy(car.Object());
        world.Tick(kDt);
    }
}

// Catches a turn that only rotates the body: a right turn from rest ends to the right of the start.
TEST_F(VehicleTest, RightTurnCurvesToTheRight) {
    VehicleController& car = Car();
    car.maxSpeed = 4;
    car.input.throttle = 1;
    car.input.steer = 1;
    Run(1.5f);
    Vec3 p = car.Object().Position();
    EXPECT_GT(p.x, 0.3f);
    EXPECT_GT(p.z, 1.0f);
    EXPECT_GT(Heading(car), 30.0f);
}

// ---------------------------------------------------------------- walls and the ground

struct WallCase {
    const char* what;
    float topSpeed;
    float drive;      // +1 into the wall ahead, -1 into the wall behind
    float thickness;
    float frameTime;
};

const WallCase kWalls[] = {
    {"slow, ahead", 5, 1, 1, kDt},
    {"top speed, thin wall, long frames", 60, 1, 0.1f, 1.0f / 30},
    {"top speed, very long frames", 60, 1, 0.1f, 0.1f},
    {"reversing into the wall behind", 6, -1, 0.1f, kDt},
};

// Catches tunnelling at speed (the move per frame is far longer than the wall is thick), a vehicle
// that stops short or keeps pushing, and the back of the vehicle not being checked when reversing.
TEST_F(VehicleTest, StopsAtAWallAndNeverPassesIt) {
    for (const WallCase& c : kWalls) {
        SCOPED_TRACE(c.what);
        float face = 20 * c.drive;   // the wall's near face
        SceneObject& wall = Block("Wall", {0, 1.5f, face + c.drive * c.thickness / 2}, {20, 3, c.thickness});
        VehicleController& car = Car();
        car.maxSpeed = car.reverseMaxSpeed = c.topSpeed;
        car.input.throttle = c.drive;
        auto gap = [&] { return (face - car.Object().Position().z) * c.drive - kHalfLength; };
        Run(8, c.frameTime, [&] { ASSERT_GE(gap(), 0.0f); });
        EXPECT_LT(gap(), 0.1f);
        EXPECT_FLOAT_EQ(car.speed, 0);
        EXPECT_TRUE(car.blocked);
        // Backing away from it works at once.
        car.input.throttle = -c.drive;
        Run(0.5f);
        EXPECT_GT(gap(), 0.2f);
        world.Destroy(car.Object());
        world.Destroy(wall);
        world.Tick(kDt);
    }
}

// Catches a turn that swings the vehicle's side into a wall it runs along.
TEST_F(VehicleTest, DoesNotTurnIntoAWallAlongside) {
    Block("Wall", {1.05f, 1.5f, 0}, {0.2f, 3, 40});   // its face 0.05 from the car's right side
    VehicleController& car = Car();
    car.maxSpeed = 4;
    car.input.throttle = 1;
    car.input.steer = 1;
    Run(2, kDt, [&] {
        for (float side : {-kHalfLength, kHalfLength}) {
            Vec3 corner = car.Object().TransformPoint({0.9f, 0.35f, side});
            ASSERT_LT(corner.x, 0.95f);
        }
    });
    // Turned no further than the 0.05 gap lets a 4 long car turn: asin(0.05 / 2), about 1.4 degrees.
    EXPECT_LT(std::fabs(Heading(car)), 1.5f);
    EXPECT_TRUE(car.blocked);
}

struct GroundCase {
    const char* what;
    std::function<void(VehicleTest&)> build;   // something across the road from z = 10 on
    bool passes;
};

const GroundCase kGround[] = {
    {"a kerb under the step height", [](VehicleTest& t) { t.Block("Kerb", {0, 0.1f, 10.5f}, {20, 0.2f, 1}); }, true},
    {"a block above it", [](VehicleTest& t) { t.Block("Block", {0, 0.3f, 10.5f}, {20, 0.6f, 1}); }, false},
    {"a gentle ramp", [](VehicleTest& t) { t.Ramp(15); }, true},
    {"a steep ramp", [](VehicleTest& t) { t.Ramp(60); }, false},
};

// Catches a vehicle that floats through low obstacles or is stopped by kerbs and slopes it should
// drive over.
TEST_F(VehicleTest, DrivesOverKerbsAndSlopesButNotOverBlocks) {
    for (const GroundCase& c : kGround) {
        SCOPED_TRACE(c.what);
        c.build(*this);
        VehicleController& car = Car();
        car.maxSpeed = 6;
        car.input.throttle = 1;
        Run(3);
        Vec3 p = car.Object().Position();
        if (c.passes) {
            EXPECT_GT(p.z, 11.0f);
            EXPECT_TRUE(car.grounded);
        } else {
            // Its front at most where the obstacle rises above a kerb's height (the steep ramp's foot).
            EXPECT_LE(p.z + kHalfLength, 10.25f);
            EXPECT_LT(p.y, 0.35f);
        }
        Clear();
    }
}

// Catches a vehicle that hangs in the air past a ledge, or falls through the ground below.
TEST_F(VehicleTest, DrivesOffALedgeAndLands) {
    Block("Deck", {0, 1, -10}, {20, 2, 40});   // top at y = 2, ends at z = 10
    VehicleController& car = Car("Car", {0, 2, 0});
    car.maxSpeed = 8;
    car.input.throttle = 1;
    bool leftTheDeck = false;
    Run(4, kDt, [&] { leftTheDeck |= !car.grounded; });
    EXPECT_TRUE(leftTheDeck);
    EXPECT_TRUE(car.grounded);
    EXPECT_NEAR(car.Object().Position().y, 0, kGroundTolerance);
    EXPECT_GT(car.Object().Position().z, 14.0f);
}

// ---------------------------------------------------------------- braking

struct BrakeCase {
    const char* what;
    std::function<void(VehicleTest&, VehicleController&, bool)> apply;   // on / off
    bool reversesOnceStopped;
};

const BrakeCase kBrakes[] = {
    {"brake input", [](VehicleTest&, VehicleController& c, bool on) { c.input.brake = on ? 1.0f : 0.0f; }, false},
    {"handbrake button", [](VehicleTest&, VehicleController& c, bool on) { on ? c.HandbrakeDown() : c.HandbrakeUp(); }, false},
    {"space key", [](VehicleTest& t, VehicleController&, bool on) { on ? t.Hold(Key::Space) : t.Let(Key::Space); }, false},
    {"down arrow", [](VehicleTest& t, VehicleController&, bool on) { on ? t.Hold(Key::DownArrow) : t.Let(Key::DownArrow); }, true},
    {"brake button", [](VehicleTest&, VehicleController& c, bool on) { on ? c.BrakeDown() : c.BrakeUp(); }, true},
};

// Catches brakes that stop too late or too soon, that creep on or reverse, and a brake pedal that
// never engages reverse once the vehicle stands.
TEST_F(VehicleTest, BrakesToAStop) {
    for (const BrakeCase& c : kBrakes) {
        SCOPED_TRACE(c.what);
        VehicleController& car = Car();
        car.maxSpeed = 10;
        car.input.throttle = 1;
        Run(2);
        ASSERT_FLOAT_EQ(car.speed, 10);
        car.input.throttle = 0;
        c.apply(*this, car, true);
        float start = car.Object().Position().z;
        float stoppedAt = NAN;
        Run(0.6f, kDt, [&] {
            if (std::isnan(stoppedAt) && car.speed <= 0) stoppedAt = car.Object().Position().z;
        });
        ASSERT_FALSE(std::isnan(stoppedAt));
        // v² / 2a = 100 / 40, within a frame's travel.
        EXPECT_NEAR(stoppedAt - start, 2.5f, 10 * 2 * kDt);
        Run(1.5f);
        if (c.reversesOnceStopped) {
            EXPECT_FLOAT_EQ(car.speed, -car.reverseMaxSpeed);
            EXPECT_LT(car.Object().Position().z, stoppedAt - 1);
        } else {
            EXPECT_FLOAT_EQ(car.speed, 0);
            EXPECT_FLOAT_EQ(car.Object().Position().z, stoppedAt);
        }
        Clear();
    }
}

// Catches a vehicle that keeps rolling for ever, or stops dead, when the throttle is let go.
TEST_F(VehicleTest, CoastsToAStopWithoutInput) {
    VehicleController& car = Car();
    car.maxSpeed = 6;
    car.input.throttle = 1;
    Run(1);
    car.input.throttle = 0;
    Run(1);
    EXPECT_NEAR(car.speed, 6 - car.coastDeceleration, 1e-3f);
    Run(2);
    EXPECT_FLOAT_EQ(car.speed, 0);
}

// ---------------------------------------------------------------- who may drive it

struct IgnoreCase {
    const char* what;
    std::function<void(VehicleTest&, VehicleController&)> setUp;
    bool moves;
};

const IgnoreCase kKeyboard[] = {
    {"the active control", [](VehicleTest&, VehicleController&) {}, true},
    {"its object inactive", [](VehicleTest&, VehicleController& c) { c.Object().SetActive(false); }, false},
    {"the component disabled", [](VehicleTest&, VehicleController& c) { c.SetEnabled(false); }, false},
    {"another vehicle enabled after it", [](VehicleTest& t, VehicleController&) { t.Car("Other", {10, 0, 0}); }, false},
    {"keyboard switched off", [](VehicleTest&, VehicleController& c) { c.useKeyboard = false; }, false},
    {"time scale 0", [](VehicleTest& t, VehicleController&) { t.world.SetTimeScale(0); }, false},
};

// Catches the mother's keys driving a parked or inactive car, two vehicles driven by one key press,
// and a car that moves while the game is paused.
TEST_F(VehicleTest, KeyboardDrivesOnlyTheActiveControl) {
    for (const IgnoreCase& c : kKeyboard) {
        SCOPED_TRACE(c.what);
        VehicleController& car = Car();
        c.setUp(*this, car);
        Hold(Key::W);
        Run(1);
        float z = car.Object().Position().z;
        if (c.moves) EXPECT_GT(z, 1.0f);
        else EXPECT_FLOAT_EQ(z, 0);
        Clear();
    }
}

// Catches keys that stay with a vehicle that has gone, and a vehicle left without them.
TEST_F(VehicleTest, KeysPassBackWhenTheActiveVehicleGoes) {
    VehicleController& first = Car("First");
    VehicleController& second = Car("Second", {10, 0, 0});
    EXPECT_EQ(VehicleController::active.Get(), &second);
    Hold(Key::W);
    Run(0.5f);
    EXPECT_FLOAT_EQ(first.Object().Position().z, 0);
    EXPECT_GT(second.Object().Position().z, 0.5f);
    second.Object().SetActive(false);
    Run(0.5f);
    EXPECT_EQ(VehicleController::active.Get(), &first);
    EXPECT_GT(first.Object().Position().z, 0.2f);
    // Back in the seat: it takes the keys again and starts from rest.
    float parked = second.Object().Position().z;
    second.Object().SetActive(true);
    EXPECT_EQ(VehicleController::active.Get(), &second);
    EXPECT_FLOAT_EQ(second.speed, 0);
    world.Tick(kDt);
    EXPECT_NEAR(second.Object().Position().z, parked, 0.01f);
}

// ---------------------------------------------------------------- every source drives alike

struct Segment {
    float drive, steer, brake, seconds;
};
const Segment kRoute[] = {{1, 0, 0, 1.0f}, {1, 1, 0, 0.7f}, {0, 0, 1, 0.3f}, {-1, -1, 0, 1.2f},
                          {1, -1, 0, 0.5f}, {1, 0.0f, 0, 0.4f}, {0, 0, 0, 0.5f}};

struct Source {
    const char* what;
    std::function<void(World&, VehicleController&, const Segment&)> apply;
};

void Keys(World& w, VehicleController&, const Segment& s) {
    Input& in = w.GetInput();
    auto set = [&](Key k, bool on) { on ? in.Press(k) : in.Release(k); };
    set(Key::W, s.drive > 0);
    set(Key::S, s.drive < 0);
    set(Key::D, s.steer > 0);
    set(Key::A, s.steer < 0);
    set(Key::Space, s.brake > 0);
}

const Source kSources[] = {
    {"on-screen buttons",
     [](World&, VehicleController& c, const Segment& s) {
         s.drive > 0 ? c.GasDown() : c.GasUp();
         s.drive < 0 ? c.BrakeDown() : c.BrakeUp();
         s.steer > 0 ? c.RightDown() : c.RightUp();
         s.steer < 0 ? c.LeftDown() : c.LeftUp();
         s.brake > 0 ? c.HandbrakeDown() : c.HandbrakeUp();
     }},
    {"hub input with the reverse flag",
     [](World&, VehicleController& c, const Segment& s) {
         c.input.throttle = std::fabs(s.drive);
         c.input.reverse = s.drive < 0;
         c.input.steer = s.steer;
         c.input.brake = s.brake;
     }},
    {"hub input with a negative throttle",
     [](World&, VehicleController& c, const Segment& s) {
         c.input = VehicleInput{s.drive, s.steer, s.brake, false};
     }},
    {"stick axes and space",
     [](World& w, VehicleController&, const Segment& s) {
         w.GetInput().SetAxis("Vertical", s.drive);
         w.GetInput().SetAxis("Horizontal", s.steer);
         s.brake > 0 ? w.GetInput().Press(Key::Space) : w.GetInput().Release(Key::Space);
     }},
};

struct Pose {
    Vec3 position;
    Quat rotation;
};

std::vector<Pose> Drive(const std::function<void(World&, VehicleController&, const Segment&)>& apply) {
    World w;
    SceneObject& ground = w.CreateObject("Ground");
    ground.SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {400, 1, 400};
    SceneObject& o = w.CreateObject("Car");
    auto& box = o.AddComponent<BoxCollider>();
    box.size = {1.8f, 1.4f, 2 * kHalfLength};
    box.center = {0, 0.7f, 0};
    auto& car = o.AddComponent<VehicleController>();
    std::vector<Pose> path;
    for (const Segment& s : kRoute) {
        apply(w, car, s);
        for (int i = 0, n = int(std::lround(s.seconds / kDt)); i < n; ++i) {
            w.Tick(kDt);
            path.push_back({o.Position(), o.Rotation()});
        }
    }
    return path;
}

// Catches a control path that is scaled, delayed by a frame, or steers the other way compared
// with the keyboard.
TEST(VehicleSources, EverySourceDrivesTheSamePathAsTheKeyboard) {
    std::vector<Pose> keys = Drive(Keys);
    ASSERT_GT(keys.back().position.Magnitude(), 5.0f);
    for (const Source& s : kSources) {
        SCOPED_TRACE(s.what);
        std::vector<Pose> path = Drive(s.apply);
        ASSERT_EQ(path.size(), keys.size());
        for (size_t i = 0; i < path.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_FLOAT_EQ(path[i].position.x, keys[i].position.x);
            ASSERT_FLOAT_EQ(path[i].position.z, keys[i].position.z);
            ASSERT_FLOAT_EQ(Quat::Dot(path[i].rotation, keys[i].rotation), 1.0f);
        }
    }
}

// Catches a hub whose reverse flag alone moves the vehicle, or whose values are forgotten.
TEST_F(VehicleTest, HubValuesHoldUntilWrittenAgain) {
    VehicleController& car = Car();
    car.input.reverse = true;
    Run(0.5f);
    EXPECT_FLOAT_EQ(car.Object().Position().z, 0);
    car.input.throttle = 1;
    Run(0.5f);
    float z = car.Object().Position().z;
    EXPECT_LT(z, -0.5f);
    Run(0.5f);
    EXPECT_LT(car.Object().Position().z, z - 1);
}

// ---------------------------------------------------------------- wheels

// Catches wheels that spin the wrong way, slip, lose their own mounting rotation, or steer at the back.
TEST_F(VehicleTest, WheelsRollWithDistanceAndTheFrontOnesSteer) {
    VehicleController& car = Car();
    struct Mount {
        const char* name;
        Vec3 at;
        float ownYaw;   // a right-hand wheel model mounted turned round
        bool steers;
    };
    const Mount mounts[] = {{"FrontLeft", {-0.8f, 0.35f, 1.3f}, 0, true},
                            {"FrontRight", {0.8f, 0.35f, 1.3f}, 180, true},
                            {"RearLeft", {-0.8f, 0.35f, -1.3f}, 0, false},
                            {"RearRight", {0.8f, 0.35f, -1.3f}, 180, false}};
    for (const Mount& m : mounts) {
        SceneObject& w = world.CreateObject(m.name, &car.Object());
        w.SetLocalPosition(m.at);
        w.SetLocalEulerAngles({0, m.ownYaw, 0});
        car.wheels.push_back(&w);
    }
    car.maxSpeed = 3;
    car.input.throttle = 1;
    for (float steer : {0.0f, 1.0f, -0.5f}) {
        SCOPED_TRACE(steer);
        car.input.steer = steer;
        Run(0.77f);
        ASSERT_GT(car.distance, 0.5f);
        float roll = car.distance / car.wheelRadius;   // radians rolled without slipping
        EXPECT_NEAR(std::remainder(car.wheelSpin * mathf::Deg2Rad - roll, 2 * mathf::PI), 0, 1e-3f);
        float lock = steer * car.steerAngle * mathf::Deg2Rad;
        for (size_t i = 0; i < car.wheels.size(); ++i) {
            SCOPED_TRACE(mounts[i].name);
            SceneObject& w = *car.wheels[i].Get();
            // The turn added to the mounting, in the car's frame.
            Quat added = w.LocalRotation() * Quat::Euler(0, mounts[i].ownYaw, 0).Inverse();
            float yaw = mounts[i].steers ? lock : 0;
            // The rim point ahead of the axle has rolled down and back; the axle turns with the steering.
            Vec3 rolledAhead(std::sin(yaw) * std::cos(roll), -std::sin(roll), std::cos(yaw) * std::cos(roll));
            Vec3 ahead = added * Vec3::Forward();
            EXPECT_NEAR(ahead.x, rolledAhead.x, 1e-3f);
            EXPECT_NEAR(ahead.y, rolledAhead.y, 1e-3f);
            EXPECT_NEAR(ahead.z, rolledAhead.z, 1e-3f);
            Vec3 axle = added * Vec3::Right();
            EXPECT_NEAR(axle.x, std::cos(yaw), 1e-3f);
            EXPECT_NEAR(axle.z, -std::sin(yaw), 1e-3f);
        }
    }
}

// ---------------------------------------------------------------- the level sees it

class ZoneLog : public Component {
public:
    std::vector<std::string>* sink = nullptr;
    void OnTriggerEnter(Collider& other) override { sink->push_back("enter " + other.Object().Name()); }
    void OnTriggerExit(Collider& other) override { sink->push_back("exit " + other.Object().Name()); }
};

// Catches a vehicle that trigger zones (level ends, checkpoints) never notice.
TEST_F(VehicleTest, TriggerZonesSeeTheVehicleDriveThrough) {
    std::vector<std::string> events;
    SceneObject& zone = world.CreateObject("Zone");
    zone.SetPosition({0, 1, 12});
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {6, 2, 2};
    box.isTrigger = true;
    zone.AddComponent<ZoneLog>().sink = &events;
    VehicleController& car = Car();
    car.input.throttle = 1;
    Run(3);
    EXPECT_GT(car.Object().Position().z, 20.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"enter Car", "exit Car"}));
    EXPECT_TRUE(car.Object().GetComponent<RigidBody>()->isKinematic);
}

// ---------------------------------------------------------------- handling for digital keys

// Catches a lock that stays full at speed (a tapped key throws the car across the street), wheels
// that jump to full lock in one frame, and a lock that narrows even at walking pace.
TEST_F(VehicleTest, SteeringNarrowsWithSpeedAndTheWheelsTakeAMomentToTurn) {
    VehicleController& car = Car();
    car.maxSpeed = 16;
    car.steerAngle = 38;
    car.steerAtTopSpeed = 0.25f;
    car.steerSpeed = 150;
    car.input.steer = 1;
    Run(0.1f);
    EXPECT_NEAR(car.wheelSteer, 15, 0.5f);   // 150 degrees a second for a tenth of one
    Run(0.4f);
    EXPECT_FLOAT_EQ(car.wheelSteer, 38);     // standing: the full lock
    car.input.throttle = 1;
    Run(6);
    ASSERT_FLOAT_EQ(car.speed, 16);
    EXPECT_NEAR(car.wheelSteer, 38 * 0.25f, 0.01f);
    // The heading turns by speed over the turning radius the narrowed lock gives.
    float before = car.Object().EulerAngles().y;
    Run(0.5f);
    float turned = mathf::DeltaAngle(before, car.Object().EulerAngles().y);
    float expected = 16 / car.wheelBase * std::tan(38 * 0.25f * mathf::Deg2Rad) * mathf::Rad2Deg * 0.5f;
    EXPECT_NEAR(turned, expected, 1.0f);
    car.input.steer = 0;
    Run(0.2f);
    EXPECT_FLOAT_EQ(car.wheelSteer, 0);
}

struct GlancingCase {
    const char* what;
    float heading;   // degrees off the wall's line, towards the wall
    bool slides;
};

const GlancingCase kGlancing[] = {
    {"a glancing hit", 20, true},
    {"a hit at the slide angle's edge", 35, true},
    {"a head-on hit", 70, false},
};

// Catches a car that sticks to every wall it brushes (or one that bounces or tunnels into it), and
// a head-on hit that slides instead of stopping.
TEST_F(VehicleTest, AGlancingWallHitSlidesAlongTheWallAndAHeadOnOneStops) {
    for (const GlancingCase& c : kGlancing) {
        SCOPED_TRACE(c.what);
        SceneObject& wall = Block("Wall", {4.1f, 1.5f, 0}, {0.2f, 3, 200});   // its face at x = 4
        VehicleController& car = Car();
        car.wallSlideAngle = 40;
        car.maxSpeed = 8;
        car.Object().SetRotation(Quat::Euler(0, c.heading, 0));
        car.input.throttle = 1;
        float maxX = -1e9f;
        Run(4, kDt, [&] {
            for (float x : {-0.9f, 0.9f})
                for (float z : {-kHalfLength, kHalfLength})
                    maxX = std::max(maxX, car.Object().TransformPoint({x, 0.35f, z}).x);
        });
        EXPECT_LT(maxX, 4.0f);
        if (c.slides) {
            EXPECT_GT(car.Object().Position().z, 10.0f);   // went on along the wall
            EXPECT_LT(std::fabs(Heading(car)), 3.0f);      // lined up with it
            EXPECT_GT(car.speed, 4.0f);
            EXPECT_FALSE(car.blocked);
        } else {
            EXPECT_FLOAT_EQ(car.speed, 0);
            EXPECT_TRUE(car.blocked);
        }
        world.Destroy(car.Object());
        world.Destroy(wall);
        world.Tick(kDt);
    }
}

// Catches the walking stick left on screen beside the pedals, and a stick that stays hidden after
// the mother gets out.
TEST_F(VehicleTest, HidesTheWalkingControlsWhileDriven) {
    SceneObject& stick = world.CreateObject("Stick");
    VehicleController& car = Car();
    car.Object().SetActive(false);
    car.hideWhileDriving.push_back(stick);
    world.Tick(kDt);
    EXPECT_TRUE(stick.ActiveSelf());
    car.Object().SetActive(true);
    world.Tick(kDt);
    EXPECT_FALSE(stick.ActiveSelf());
    car.Object().SetActive(false);
    world.Tick(kDt);
    EXPECT_TRUE(stick.ActiveSelf());
}

// Catches a hint that shows at boarding (before the car has moved), never shows, stays for ever,
// or comes back at every stop.
TEST_F(VehicleTest, TheReverseHintShowsOnceWhenTheCarFirstStops) {
    VehicleController& car = Car();
    SceneObject& line = world.CreateObject("Hint");
    line.SetActive(false);
    auto& hint = world.CreateObject("Canvas").AddComponent<ReverseHint>();
    hint.vehicle = car.Object();
    hint.hint = line;
    hint.seconds = 2;
    Run(1);
    EXPECT_FALSE(line.ActiveSelf());   // standing since boarding: not yet
    car.input.throttle = 1;
    Run(1);
    car.input.throttle = 0;
    car.input.brake = 1;
    Run(1);
    EXPECT_TRUE(line.ActiveSelf());
    Run(1.5f);
    EXPECT_FALSE(line.ActiveSelf());
    car.input.brake = 0;
    car.input.throttle = 1;
    Run(1);
    car.input.throttle = 0;
    car.input.brake = 1;
    Run(1);
    EXPECT_FALSE(line.ActiveSelf());
}

// ---------------------------------------------------------------- chase camera

// Catches a chase camera that sits behind (or inside) a wall with the car out of sight, that takes
// the car itself for a wall, that jumps back out when the way clears, and one that glides in from
// wherever it was left when it is switched on.
TEST_F(VehicleTest, TheChaseCameraStaysInFrontOfWallsAndStartsOnItsSpot) {
    VehicleController& car = Car();
    SceneObject& rider = world.CreateObject("Rider");
    rider.SetParent(&car.Object());
    rider.AddComponent<CapsuleCollider>().center = {0, 1, -1.5f};   // sits in the car, on the line
    SceneObject& rig = world.CreateObject("CarCam");
    rig.SetPosition({50, 50, 50});
    rig.SetActive(false);
    auto& cam = rig.AddComponent<VehicleCamera>();
    cam.target = car.Object();
    cam.distance = 7;
    cam.height = 3;
    cam.followSpeed = 6;
    cam.lookHeight = 1.5f;
    rig.SetActive(true);
    world.Tick(kDt);
    ExpectNearVec(rig.Position(), {0, 3, -7});   // on its spot on the first frame, the rider ignored
    SceneObject& wall = Block("Wall", {0, 1.5f, -4.1f}, {20, 3, 0.2f});   // its face at z = -4
    world.Tick(kDt);
    EXPECT_GT(rig.Position().z, -4 + 0.3f);   // in front of the wall at once, not in it
    Vec3 roof{0, 1.5f, 0};
    RaycastHit hit;
    EXPECT_FALSE(Linecast(world, rig.Position(), roof - Vec3(0, 0, 0.3f), &hit) && hit.collider->Object().Name() == "Wall");
    world.Destroy(wall);
    world.Tick(kDt);
    float justCleared = rig.Position().z;
    EXPECT_GT(justCleared, -5.0f);   // eases out, no jump
    Run(2);
    ExpectNearVec(rig.Position(), {0, 3, -7});
}

}  // namespace
}  // namespace bd::test
