// The on-screen controls: the stick, the held pedals and the look area write the axes the avatar and
// the car read, and never leave them set once let go or hidden.
#include <gtest/gtest.h>

#include "platform/backend/HoldButton.h"
#include "platform/backend/LookArea.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

// Calls the controls' own methods directly, with no window or pointer events, and reads the result
// back as axis values from the world's input. Each test gets a fresh world, so an axis held in one
// cannot reach the next. The object that carries the controls is created from the world, so `w`
// has to stay declared before `o`.
class ControlsTest : public ::testing::Test {
protected:
    float Axis(const char* name) { return w.GetInput().GetAxis(name); }
    World w;
    SceneObject& o = w.CreateObject("Controls");
};

TEST_F(ControlsTest, TheStickWritesItsDeflectionCutToTheUnitCircleAndLettingGoGivesTheKeysBack) {
    auto& stick = o.AddComponent<Joystick>();
    struct Case {
        Vec2 finger, axes;
    } cases[] = {
        {{0.5f, -0.25f}, {0.5f, -0.25f}},
        {{3, 4}, {0.6f, 0.8f}},          // past the rim: the direction, at full tilt
        {{0.05f, 0.05f}, {0, 0}},        // inside the dead zone
    };
    // The stick is not let go between cases, so each Move replaces the last. The finger at (3, 4)
    // is 5 from the centre and gives (0.6, 0.8).
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.finger.x << "," << c.finger.y);
        stick.Move(c.finger.x, c.finger.y);
        EXPECT_NEAR(Axis("Horizontal"), c.axes.x, 1e-5f);
        EXPECT_NEAR(Axis("Vertical"), c.axes.y, 1e-5f);
        // Holds in the dead zone too: a finger resting there keeps the axes at 0 and does not hand
        // them back.
        EXPECT_TRUE(stick.held);
    }
    w.GetInput().Press(Key::W);
    w.Tick(1 / 60.f);
    EXPECT_EQ(Axis("Vertical"), 0) << "the held stick wins over the keys";
    stick.Release();
    EXPECT_EQ(Axis("Vertical"), 1) << "let go, the W key drives the axis again";
    EXPECT_EQ(stick.value, Vec2{});
}

TEST_F(ControlsTest, HidingAControlWhileHeldLetsGoOfIt) {
    auto& stick = o.AddComponent<Joystick>();
    auto& gas = o.AddComponent<HoldButton>();
    gas.axis = "Throttle";
    w.Tick(1 / 60.f);
    stick.Move(1, 0);
    gas.Hold();
    EXPECT_EQ(Axis("Horizontal"), 1);
    EXPECT_EQ(Axis("Throttle"), 1);
    o.SetActive(false);
    // No tick follows the switch-off, so both controls let go within SetActive.
    EXPECT_EQ(Axis("Horizontal"), 0);
    EXPECT_EQ(Axis("Throttle"), 0);
    EXPECT_FALSE(stick.held);
    EXPECT_FALSE(gas.held);
}

TEST_F(ControlsTest, APedalRunsItsWiringAtPressAndReleaseOnlyWhenInteractable) {
    auto& target = w.CreateObject("Target");
    auto& pedal = o.AddComponent<HoldButton>();
    pedal.axis = "Vertical";
    pedal.value = -1;
    Call on, off;
    on.target = RefBase(&target), on.setActive = true, on.argument = Value(true), on.text = "Target.SetActive(true)";
    off.target = RefBase(&target), off.setActive = true, off.argument = Value(false), off.text = "Target.SetActive(false)";
    // Wired crosswise, pressing hides the target and releasing shows it, so a target still shown
    // after the refused press proves that no wiring ran.
    pedal.onDown = {off};
    pedal.onUp = {on};
    pedal.interactable = false;
    pedal.Hold();
    EXPECT_TRUE(target.ActiveSelf());
    EXPECT_EQ(Axis("Vertical"), 0);
    pedal.interactable = true;
    pedal.Hold();
    EXPECT_FALSE(target.ActiveSelf());
    EXPECT_EQ(Axis("Vertical"), -1);
    pedal.Release();
    EXPECT_TRUE(target.ActiveSelf());
    EXPECT_EQ(Axis("Vertical"), 0);
}

TEST_F(ControlsTest, TheLookAreaReportsEachFramesDragOnce) {
    auto& look = o.AddComponent<LookArea>();
    look.sensitivity = 0.5f;
    look.Drag(10, 4);
    look.Drag(2, -2);
    look.Latch();
    // Drags add up until Latch: (10 + 2) * 0.5 = 6 across and (4 - 2) * 0.5 = 1 for the other
    // axis.
    EXPECT_FLOAT_EQ(look.delta.x, 6);
    EXPECT_FLOAT_EQ(Axis("Mouse Y"), 1);
    look.Latch();   // no drag since: the camera stops turning
    EXPECT_EQ(Axis("Mouse X"), 0);
}

}  // namespace
}  // namespace bd
