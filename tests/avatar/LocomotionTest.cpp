// The mother's movement step, animation choice and motor, on the ground of the fixture, with the
// main camera looking along +Z so that "forward" is +Z.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "avatar/CharacterMovement.h"
#include "avatar/MotorFunctions.h"
#include "tests/avatar/AvatarFixture.h"

namespace bd::test {
namespace {

// Moves a character with keys, axes and the Vertical field, then compares the requested velocity,
// the real velocity, the heading and the animator with worked-out values. Input goes through
// CharacterMovement, which sets the motor's targetDirection and picks the animation; the motor
// eases moveDirection towards that target and adds the fall. The speed factor is picked after the
// step, so a choice shows in the movement one frame later. The finish tests at the end reuse the
// same character and walk her into tagged trigger volumes.
class LocomotionTest : public AvatarFixture {
protected:
    SceneObject* mother = nullptr;
    CharacterMovement* move = nullptr;
    MotorFunctions* motor = nullptr;
    Animator* anim = nullptr;

    void SetUp() override {
        AvatarFixture::SetUp();
        Spawn({0, 0, 0});
    }
    void Spawn(Vec3 feet) {
        World::BuildScope scope(world);
        mother = &Walker("Mother", feet).Object();
        anim = &mother->AddComponent<Animator>();
        // Just the two states are listed; Run, CarryingWalk and Walk are animator parameters, read
        // with GetBool and GetFloat.
        anim->states = {"Idle", "CarryingStand"};
        move = &mother->AddComponent<CharacterMovement>();
        motor = &mother->AddComponent<MotorFunctions>();
    }
    Input& In() { return world.GetInput(); }
    float Yaw() const { return mother->EulerAngles().y; }
    // The speed asked for, not the speed reached: it drops to 0 in the frame after input ends,
    // while moveDirection still fades.
    float RequestedSpeed() const { return motor->targetDirection.Magnitude(); }
};

TEST_F(LocomotionTest, WithoutInputSheKeepsHerHeadingAndHerVelocityFadesOut) {
    In().SetAxis("Horizontal", 1);
    In().Press(Key::D);
    Frames(20);
    In().ClearAxis("Horizontal");
    In().Release(Key::D);
    float yaw = Yaw();
    Frames(1);
    ASSERT_EQ(RequestedSpeed(), 0);
    float previous = Vec3(motor->moveDirection.x, 0, motor->moveDirection.z).Magnitude();
    // Makes sure there is real speed to lose, as a fade from nearly zero would pass the loop below
    // without proving anything.
    ASSERT_GT(previous, 1);
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        float now = Vec3(motor->moveDirection.x, 0, motor->moveDirection.z).Magnitude();
        // With a target of zero, each frame keeps the share 1 - kFrame x lerpTime of the speed
        // before it. The fade is therefore a constant ratio per frame, not a constant amount.
        EXPECT_NEAR(now, previous * (1 - kFrame * motor->lerpTime), 1e-4f);
        previous = now;
    }
    EXPECT_NEAR(Yaw(), yaw, 1e-3f);
}

TEST_F(LocomotionTest, InputStraightBehindTurnsHerBeforeSheWalksBack) {
    move->Vertical = -1;
    std::vector<float> speeds;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        speeds.push_back(RequestedSpeed());
    }
    // Facing away the step asks for (dot + 1) x 5 x speed, nearly nothing; it grows as she turns.
    EXPECT_LT(speeds.front(), 0.1f * speeds.back());
    for (size_t i = 1; i < 10; ++i) EXPECT_GE(speeds[i], speeds[i - 1]) << "frame " << i;
    EXPECT_NEAR(Yaw(), 180, 1);
    // Once she faces the input the dot product is 1, so the step asks for (1 + 1) x 5 = 10 times
    // the speed factor.
    EXPECT_NEAR(speeds.back(), 10 * move->speed, 1e-3f);

    // Without turning she would never walk back at all.
    mother->SetRotation(Quat::Identity());
    // Facing +Z with input along -Z gives a dot product of -1. With no turning it stays there, and
    // (-1 + 1) x 5 x speed is exactly 0.
    move->turnSpeed = 0;
    Frames(3);
    EXPECT_EQ(RequestedSpeed(), 0);
}

// A row holds the inputs first and the expected result after them. In the table a non-zero field
// gives factor 0.8 whatever the keys, W with shift also gives 0.8, W alone 0.2, and anything else
// 0.05.
struct ChoiceCase {
    const char* name;
    std::vector<Key> keys;
    float axisVertical;      // an axis without the keys, as a game pad gives it; NAN: not set
    float fieldVertical;     // the CharacterMovement field
    bool carrying;
    float factor;            // the speed factor chosen
    bool run, carryingWalk;
    float walk;
    bool carryingStand;
    bool moving;             // there is input to move along
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }


class AnimationChoiceTest : public LocomotionTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(AnimationChoiceTest, PicksTheAnimationAndTheSpeedOfTheNextStep) {
    const ChoiceCase& c = GetParam();
    // Must be set before the first frame, because that frame already makes the choice checked in
    // the second.
    manager->Carrying = c.carrying;
    for (Key k : c.keys) In().Press(k);
    // NAN compares unequal even to itself, so the "not set" mark needs isnan. An axis set to 0 is
    // a separate case.
    if (!std::isnan(c.axisVertical)) In().SetAxis("Vertical", c.axisVertical);
    move->Vertical = c.fieldVertical;
    Frames(1);
    // The first step still moves with the scene's speed factor (0.5): the choice comes after it.
    EXPECT_NEAR(RequestedSpeed(), c.moving ? 10 * 0.5f : 0, 1e-3f);
    // Plays so far, or 0 if another state is current, so that the second frame must add exactly
    // one.
    int stands = anim->state == "CarryingStand" ? anim->playCount : 0;
    Frames(1);
    EXPECT_FLOAT_EQ(move->speed, c.factor);
    EXPECT_EQ(anim->GetBool("Run"), c.run);
    EXPECT_EQ(anim->GetBool("CarryingWalk"), c.carryingWalk);
    EXPECT_FLOAT_EQ(anim->GetFloat("Walk"), c.walk);
    // "CarryingStand" is played again every such frame.
    EXPECT_EQ(anim->state == "CarryingStand" && anim->playCount == stands + 1, c.carryingStand);
    // The second frame moved with the factor the first chose: 10 x factor facing the input.
    EXPECT_NEAR(RequestedSpeed(), c.moving ? 10 * c.factor : 0, 1e-3f);
}

const float kNone = NAN;
// In these rows "CarryingStand" goes with carrying while the field is 0, even when W moves her; a
// field of 1 plays the carrying walk without it. The axis row creeps at 10 x 0.05 = 0.5 units per
// second. Row names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AnimationChoiceTest,
    testing::Values(
        ChoiceCase{"WWalks", {Key::W}, kNone, 0, false, 0.2f, false, false, 0.5f, false, true},
        ChoiceCase{"WAndShiftRuns", {Key::W, Key::LeftShift}, kNone, 0, false, 0.8f, true, false, 0, false, true},
        ChoiceCase{"WAndShiftCarrying", {Key::W, Key::LeftShift}, kNone, 0, true, 0.8f, false, true, 0, true, true},
        ChoiceCase{"WalkingCarryingStillStands", {Key::W}, kNone, 0, true, 0.2f, false, false, 0.5f, true, true},
        ChoiceCase{"FieldAloneRuns", {}, kNone, 0.3f, false, 0.8f, true, false, 0, false, true},
        ChoiceCase{"FieldCarryingWalks", {}, kNone, 1, true, 0.8f, false, true, 0, false, true},
        ChoiceCase{"FieldRunsWhateverTheKeys", {Key::W}, kNone, 0.3f, false, 0.8f, true, false, 0, false, true},
        ChoiceCase{"AxisWithoutKeysCreeps", {}, 1, 0, false, 0.05f, false, false, 0, false, true},
        ChoiceCase{"NothingStands", {}, 0, 0, false, 0.05f, false, false, 0, false, false},
        ChoiceCase{"CarryingStillStands", {}, 0, 0, true, 0.05f, false, false, 0, true, false}),
    [](const testing::TestParamInfo<ChoiceCase>& i) { return std::string(i.param.name); });

TEST_F(LocomotionTest, StandingStillStopsTheRunThatShiftStarted) {
    In().Press(Key::W);
    In().Press(Key::LeftShift);
    Frames(2);
    ASSERT_TRUE(anim->GetBool("Run"));
    In().Release(Key::LeftShift);
    Frames(1);
    EXPECT_TRUE(anim->GetBool("Run"));   // walking leaves the bools as they were
    In().Release(Key::W);
    Frames(1);
    // The frame without any movement input clears the bool; letting go of shift alone did not.
    EXPECT_FALSE(anim->GetBool("Run"));
}

TEST_F(LocomotionTest, AFallGainsNinetyPerSecondAndKeepsItsSpeedAfterLanding) {
    // She drops onto a platform, stands, then walks off its edge onto the ground.
    Box("Platform", {0, 1, 0}, {4, 2, 4});
    // The platform is centred at height 1 and is 2 high, so its top is at 2 and she drops 3 units
    // onto it.
    mother->SetPosition({0, 5, 0});
    move->turnSpeed = 0;
    std::vector<float> fall;
    auto record = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Frames(1);
            fall.push_back(motor->fallVelocity);
        }
    };
    record(60);
    float landed = fall.back();
    EXPECT_LT(landed, -10);
    EXPECT_NEAR(mother->Position().y, 2, 0.1f);
    move->Vertical = 1;   // runs: 8 units per second
    // Two seconds at 8 units per second is about 16 units, far beyond the platform edge at z = 2.
    record(120);
    EXPECT_NEAR(mother->Position().y, 0, 0.1f);
    EXPECT_GT(mother->Position().z, 2);

    // Every frame either falls on by 90 x frame time or keeps the speed; it never resets.
    int falling = 0;
    float previous = 0;
    for (float v : fall) {
        float change = v - previous;
        if (change != 0) {
            EXPECT_NEAR(change, -90 * kFrame, 1e-3f);
            ++falling;
        }
        previous = v;
    }
    // The final value equals the sum of the falling frames from both drops, which holds only if
    // landing never sets the velocity back.
    EXPECT_NEAR(fall.back(), -90 * kFrame * falling, 1e-2f);
    // The second fall started from the landed speed.
    auto second = std::find_if(fall.begin() + 60, fall.end(), [&](float v) { return v != landed; });
    // The search starts at frame 60, where she stands with the landed speed, and stops at the
    // first different value. It must be found before it is read.
    ASSERT_NE(second, fall.end());
    EXPECT_NEAR(*second, landed - 90 * kFrame, 1e-3f);
}

class FinishTest : public LocomotionTest {
protected:
    // The box centre is 1 above the given feet and the box is 2 high, so it stands on the ground.
    // Its child starts hidden so that a finish that shows it can be noticed.
    SceneObject& Volume(const std::string& name, Vec3 feet) {
        SceneObject& v = Box(name, feet + Vec3(0, 1, 0), {2, 2, 2}, true);
        v.SetTag("complete");
        world.CreateObject("Steam", &v).SetActive(false);
        return v;
    }
    void Enter(Vec3 feet) {
        // Moves by the difference from her present position, in one controller move; the frames
        // after it let the trigger react.
        mother->GetComponent<CharacterController>()->Move(feet - mother->Position());
        Frames(3);
    }
};

// Delay and child depend on the volume's name: "FinishLine" completes after 1 s and leaves the
// child hidden, "cooking" after 5 s and shows it.
struct FinishCase {
    const char* name;
    float delay;
    bool childShown;
};
void PrintTo(const FinishCase& c, std::ostream* os) { *os << c.name; }


class FinishDelayTest : public FinishTest, public testing::WithParamInterface<FinishCase> {};

TEST_P(FinishDelayTest, ACompleteVolumeFinishesTheLevelAfterItsDelay) {
    const FinishCase& c = GetParam();
    // She has to leave the origin before the volume is built there, or she would start inside it.
    mother->GetComponent<CharacterController>()->Move({0, 0, -6});
    SceneObject& gift = world.CreateObject("Gift");
    move->gift = &gift;
    SceneObject& volume = Volume(c.name, {0, 0, 0});
    Frames(2);
    Enter({0, 0, 0});
    EXPECT_FALSE(gift.ActiveSelf());
    EXPECT_EQ(volume.GetChild(0).ActiveSelf(), c.childShown);
    EXPECT_EQ(world.LogLines().back(), "LevelComplete");
    EXPECT_FALSE(move->check);
    // Brackets the delay: for 1 s the panel must be hidden after 0.9 s and shown after 1.05 s. The
    // frames inside Enter come on top of both figures.
    Run(c.delay - 0.1f);
    EXPECT_FALSE(manager->Complete->ActiveSelf());
    Run(0.15f);
    EXPECT_TRUE(manager->Complete->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Volumes, FinishDelayTest,
                         testing::Values(FinishCase{"FinishLine", 1, false}, FinishCase{"cooking", 5, true}),
                         [](const testing::TestParamInfo<FinishCase>& i) { return std::string(i.param.name); });

TEST_F(FinishTest, ASecondCompleteVolumeDoesNothing) {
    Volume("First", {0, 0, 0});
    // Named "cooking" because that name shows its child, so a second finish would be seen there as
    // well as in the log.
    SceneObject& second = Volume("cooking", {0, 0, 6});
    Enter({0, 0, 0});
    Enter({0, 0, 6});
    int finishes = 0;
    for (const std::string& line : world.LogLines()) finishes += line == "LevelComplete";
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(second.GetChild(0).ActiveSelf());
}

TEST_F(FinishTest, AVolumeWithAnotherTagDoesNotFinish) {
    SceneObject& volume = Box("Hall", {0, 1, 0}, {2, 2, 2}, true);
    volume.SetTag("Finish");
    Enter({0, 0, 0});
    EXPECT_TRUE(move->check);
    // The empty check comes first, since back() on an empty list is undefined.
    EXPECT_TRUE(world.LogLines().empty() || world.LogLines().back() != "LevelComplete");
}

}  // namespace
}  // namespace bd::test
