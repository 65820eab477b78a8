// The wall clock on the device's local time, and the spinning and circling decorations.
#include <gtest/gtest.h>

#include <cmath>

#include "avatar/ClockAnimator.h"
#include "avatar/RotateAroundScript.h"
#include "avatar/rotate.h"
#include "platform/clock/Clock.h"
#include "tests/avatar/AvatarFixture.h"

namespace bd::test {
namespace {

class ClockTest : public AvatarFixture {
protected:
    void TearDown() override {
        DeviceClock::Unpin();
        AvatarFixture::TearDown();
    }
    ClockAnimator& Clock(bool analog) {
        SceneObject& face = world.CreateObject("Clock");
        auto& c = face.AddComponent<ClockAnimator>();
        c.analog = analog;
        c.hours = &world.CreateObject("Hours", &face);
        c.minutes = &world.CreateObject("Minutes", &face);
        c.seconds = &world.CreateObject("Seconds", &face);
        return c;
    }
    static float Hand(const Ref<SceneObject>& hand) { return hand->LocalEulerAngles().z; }
};

TEST_F(ClockTest, HalfPastThreeInTheAfternoon) {
    struct Case {
        bool analog;
        float hours, minutes, seconds;   // after whole turns
    } cases[] = {{true, 105, 180, 0}, {false, 90, 180, 0}};
    DeviceClock::Pin({2026, 3, 14, 15, 30, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analog ? "analog" : "whole units");
        ClockAnimator& clock = Clock(c.analog);
        Frames(1);
        EXPECT_NEAR(Hand(clock.hours), c.hours, 1e-3f);
        EXPECT_NEAR(Hand(clock.minutes), c.minutes, 1e-3f);
        EXPECT_NEAR(std::fmod(Hand(clock.seconds) + 180.0f, 360.0f) - 180.0f, c.seconds, 1e-3f);
    }
}

TEST_F(ClockTest, AnAnalogClockMovesBetweenWholeUnitsAndADigitalOneDoesNot) {
    DeviceClock::Pin({2026, 3, 14, 9, 15, 20, 500});
    ClockAnimator& analog = Clock(true);
    ClockAnimator& digital = Clock(false);
    Frames(1);
    EXPECT_NEAR(Hand(analog.seconds), 20.5f * 6, 1e-3f);
    EXPECT_NEAR(Hand(digital.seconds), 20 * 6, 1e-3f);
    EXPECT_NEAR(Hand(analog.minutes), (15 + 20.5f / 60) * 6, 1e-3f);
    EXPECT_NEAR(Hand(digital.hours), 9 * 30, 1e-3f);
}

TEST_F(ClockTest, ThePausedGameStillShowsTheRealTime) {
    DeviceClock::Pin({2026, 3, 14, 1, 0, 0, 0});
    ClockAnimator& clock = Clock(false);
    world.SetTimeScale(0);
    Frames(1);
    EXPECT_NEAR(Hand(clock.hours), 30, 1e-3f);
    DeviceClock::Pin({2026, 3, 14, 2, 0, 0, 0});
    Frames(1);
    EXPECT_NEAR(Hand(clock.hours), 60, 1e-3f);
}

// A hand left alone while the time stands still is not turned again, but one turned by anything
// else in the meantime, or a new hand put in its place, shows the time at the next frame.
TEST_F(ClockTest, HandsShowTheTimeAfterSomethingElseTurnedOrReplacedThem) {
    DeviceClock::Pin({2026, 3, 14, 3, 0, 0, 0});
    ClockAnimator& clock = Clock(false);
    Frames(2);
    EXPECT_NEAR(Hand(clock.hours), 90, 1e-3f);
    clock.hours->SetLocalEulerAngles({0, 0, 10});
    Frames(1);
    EXPECT_NEAR(Hand(clock.hours), 90, 1e-3f);
    SceneObject& spare = world.CreateObject("Spare hand", &clock.Object());
    spare.SetLocalEulerAngles({0, 0, 90});
    clock.hours->SetLocalEulerAngles({0, 0, 0});
    clock.minutes = &spare;   // at the hours hand's angle, where the minutes hand's was 0
    Frames(1);
    EXPECT_NEAR(std::fmod(Hand(clock.minutes) + 180.0f, 360.0f) - 180.0f, 0, 1e-3f);
    EXPECT_NEAR(Hand(clock.hours), 90, 1e-3f);
}

TEST_F(AvatarFixture, SpinningAndCirclingFollowGameTimeAndTheSignOfTheirSpeed) {
    struct Case {
        float speed;
        float timeScale;
        float turned;   // degrees after one second of frames
    } cases[] = {{45, 1, 45}, {-45, 1, -45}, {45, 0, 0}};
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " at time scale " << c.timeScale);
        SceneObject& fan = world.CreateObject("Fan");
        fan.AddComponent<rotate>().rotationspeed = static_cast<int>(c.speed);
        SceneObject& centre = world.CreateObject("Roundabout");
        centre.SetPosition({x, 0, 0});
        SceneObject& car = world.CreateObject("Toy Car");
        car.SetPosition({x, 1, 5});
        auto& around = car.AddComponent<RotateAroundScript>();
        around.target = &centre;
        around.speed = c.speed;
        world.SetTimeScale(c.timeScale);
        Frames(60);

        Quat turn = Quat::AngleAxis(c.turned, Vec3::Up());
        ExpectNear(fan.Forward(), turn * Vec3::Forward(), 1e-3f);
        // The circle keeps the distance, the height and the facing relative to the centre.
        ExpectNear(car.Position(), Vec3(x, 1, 0) + turn * Vec3(0, 0, 5), 1e-3f);
        ExpectNear(car.Forward(), turn * Vec3::Forward(), 1e-3f);
        world.SetTimeScale(1);
        x += 20;
    }
}

}  // namespace
}  // namespace bd::test
