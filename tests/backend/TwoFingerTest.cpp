// Two fingers on the window at once, as a phone is held: one thumb on the stick while the other
// presses the gas pedal or taps a button. Each finger keeps what it holds, and lifting one never
// lets go of what the other holds (the stick and the pedal both write "Vertical").
#include "WindowFixture.h"
#include "platform/backend/HoldButton.h"
#include "platform/engine/Joystick.h"

namespace bd::test {
namespace {

using K = SyntheticEvent::Kind;

class TwoFingers : public WindowTest {
protected:
    float Axis(World& w, const char* name) { return w.GetInput().GetAxis(name); }
};

TEST_F(TwoFingers, TheStickHeldWhileThePedalIsPressedAndReleased) {
    auto w = MakeWorld("Level", true);
    w->FindPath("Canvas/Gas")->SetActive(true);
    Frames(*w, 2);
    WindowBackend& win = Window(*w);
    Vec2 stick = PointOf(*w, "Canvas/Joystick"), gas = PointOf(*w, "Canvas/Gas");
    auto* joystick = w->FindPath("Canvas/Joystick")->GetComponent<Joystick>();
    auto* pedal = w->FindPath("Canvas/Gas")->GetComponent<HoldButton>();

    // The stick's reach is half its 240 units: 72 right and 60 up is a deflection of (0.6, 0.5).
    win.Push({K::FingerDown, stick.x, stick.y, 1});
    win.Push({K::FingerMove, stick.x + 72, stick.y - 60, 1});
    Frames(*w, 2);
    EXPECT_NEAR(Axis(*w, "Horizontal"), 0.6f, 1e-3f);
    EXPECT_NEAR(Axis(*w, "Vertical"), 0.5f, 1e-3f);

    win.Push({K::FingerDown, gas.x, gas.y, 2});
    Frames(*w, 2);
    EXPECT_TRUE(pedal->held);
    EXPECT_EQ(Axis(*w, "Vertical"), 1) << "the pedal pressed to the floor wins over the stick's tilt";
    EXPECT_NEAR(Axis(*w, "Horizontal"), 0.6f, 1e-3f) << "the stick still steers";

    win.Push({K::FingerUp, gas.x, gas.y, 2});
    Frames(*w, 2);
    EXPECT_FALSE(pedal->held);
    EXPECT_TRUE(joystick->held);
    EXPECT_NEAR(Axis(*w, "Vertical"), 0.5f, 1e-3f) << "lifting the pedal gives the axis back to the held stick";

    // The other way round: the thumb leaves the stick while the pedal stays down.
    win.Push({K::FingerDown, gas.x, gas.y, 2});
    Frames(*w, 1);
    win.Push({K::FingerUp, stick.x + 72, stick.y - 60, 1});
    Frames(*w, 2);
    EXPECT_FALSE(joystick->held);
    EXPECT_EQ(Axis(*w, "Horizontal"), 0);
    EXPECT_EQ(Axis(*w, "Vertical"), 1) << "letting go of the stick must not lift the pedal";
    win.Push({K::FingerUp, gas.x, gas.y, 2});
    Frames(*w, 2);
    EXPECT_EQ(Axis(*w, "Vertical"), 0);
    EXPECT_TRUE(w->ErrorLines().empty());
}

TEST_F(TwoFingers, AButtonTappedWhileTheStickIsHeldClicksAndTheStickWalksOn) {
    auto w = MakeWorld("Level", true);
    Frames(*w, 2);
    WindowBackend& win = Window(*w);
    Vec2 stick = PointOf(*w, "Canvas/Joystick"), pause = PointOf(*w, "Canvas/Pause");
    win.Push({K::FingerDown, stick.x, stick.y, 7});
    win.Push({K::FingerMove, stick.x + 120, stick.y, 7});
    Frames(*w, 20);
    float walked = w->FindPath("Mother")->Position().x;
    EXPECT_GT(walked, 0.5f);

    win.Push({K::FingerDown, pause.x, pause.y, 8});
    Frames(*w, 1);
    win.Push({K::FingerUp, pause.x, pause.y, 8});
    Frames(*w, 1);
    EXPECT_TRUE(w->FindPath("Canvas/Paused")->ActiveSelf()) << "the second finger's tap is a click";
    EXPECT_NEAR(Axis(*w, "Horizontal"), 1, 1e-4f) << "the first finger still holds the stick";

    win.Push({K::FingerMove, stick.x, stick.y - 120, 7});   // the thumb slides up: she turns and walks on
    Frames(*w, 20);
    EXPECT_NEAR(Axis(*w, "Vertical"), 1, 1e-4f);
    EXPECT_NEAR(Axis(*w, "Horizontal"), 0, 1e-4f);
    EXPECT_GT(w->FindPath("Mother")->Position().z, 0.5f);
    win.Push({K::FingerUp, stick.x, stick.y - 120, 7});
    Frames(*w, 2);
    EXPECT_EQ(Axis(*w, "Vertical"), 0);
}

}  // namespace
}  // namespace bd::test
