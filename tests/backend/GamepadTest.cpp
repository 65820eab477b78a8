// A game controller on the window, through SDL's virtual joystick (no device needed): the left stick
// walks through the on-screen stick, the triggers hold the pedals, the d-pad moves a focus that is
// drawn, South presses the focused button (the one a marker just brought up), Start pauses, East is
// the back key.
#include "WindowFixture.h"
#include "platform/backend/HoldButton.h"
#include "platform/backend/UiLayout.h"
#include "platform/backend/VirtualGamepad.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/SceneLoader.h"

namespace bd::test {
namespace {

using Pad = VirtualGamepad::Button;

class GamepadTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        std::string why;
        pad = VirtualGamepad::Attach(&why);
        ASSERT_TRUE(pad) << why;
    }
    void TearDown() override { pad.reset(); }

    std::unique_ptr<World> Open(const std::string& scene) {
        const std::string dir = std::string(BUSYDAY_TEST_FIXTURES) + "/gamepad";
        WindowOptions options;
        options.sound = false;
        auto w = OpenWindowed(dir, options);
        auto content = JsonContent::Open(dir);
        w->SetSceneSource(content);
        w->LoadSceneNow(content->SceneIndex(scene));
        EXPECT_EQ(w->SceneName(), scene);
        Frames(*w, 2);
        return w;
    }
    // A button goes down and up between frames, as a thumb taps it.
    void Tap(World& w, Pad b) {
        pad->Set(b, true);
        Frames(w, 1);
        pad->Set(b, false);
        Frames(w, 1);
    }
    bool On(World& w, const std::string& path) { return w.FindPath(path)->ActiveSelf(); }
    float Axis(World& w, const char* name) { return w.GetInput().GetAxis(name); }

    // Share of the ring's colour in a band just outside the element at `path` (window pixels).
    double RingAround(World& w, const std::string& path) {
        PixelImage img = Shot(w, "gamepad-" + path.substr(path.rfind('/') + 1));
        WindowBackend& win = Window(w);
        CanvasScaling s = ScaleCanvas(win.Width(), win.Height());
        for (const UiNode& n : LayoutUi(w, s.size))
            if (n.object == w.FindPath(path)) {
                // The band from 5 to 8 units above the top edge, along the middle half of the width.
                int x0 = static_cast<int>((n.rect.x + n.rect.width / 4) * s.scale), x1 = static_cast<int>((n.rect.x + 3 * n.rect.width / 4) * s.scale);
                int y1 = static_cast<int>(win.Height() - (n.rect.y + n.rect.height + 5) * s.scale);
                int y0 = static_cast<int>(win.Height() - (n.rect.y + n.rect.height + 8) * s.scale);
                size_t hits = 0, all = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x, ++all) {
                        unsigned p = img.At(x, y);
                        hits += (p >> 24) > 230 && ((p >> 16) & 255) > 170 && ((p >> 16) & 255) < 230 && ((p >> 8) & 255) < 70;
                    }
                return all ? static_cast<double>(hits) / all : 0;
            }
        ADD_FAILURE() << path << " is not on screen";
        return 0;
    }

    std::unique_ptr<VirtualGamepad> pad;
};

TEST_F(GamepadTest, TheLeftStickWalksThroughTheOnScreenStickOrTheAxesAndTheTriggersHoldThePedals) {
    auto w = Open("Play");
    auto* stick = w->FindPath("Canvas/Joystick")->GetComponent<Joystick>();
    pad->LeftStick(0.8f, 0);
    Frames(*w, 30);
    EXPECT_TRUE(stick->held) << "the on-screen stick is moved as a thumb would";
    EXPECT_NEAR(stick->value.x, 0.8f, 1e-3f);
    EXPECT_NEAR(Axis(*w, "Horizontal"), 0.8f, 1e-3f);
    EXPECT_GT(w->FindPath("Mother")->Position().x, 1.0f);
    pad->LeftStick(0.05f, -0.05f);   // a resting stick is a little off centre
    Frames(*w, 2);
    EXPECT_FALSE(stick->held);
    EXPECT_EQ(Axis(*w, "Horizontal"), 0);

    // The car's panel: the stick steers while the triggers work the pedals.
    w->FindPath("Canvas/Gas")->SetActive(true);
    w->FindPath("Canvas/Brake")->SetActive(true);
    auto* gas = w->FindPath("Canvas/Gas")->GetComponent<HoldButton>();
    auto* brake = w->FindPath("Canvas/Brake")->GetComponent<HoldButton>();
    pad->LeftStick(-0.6f, 0.3f);
    pad->Triggers(0, 1);
    Frames(*w, 2);
    EXPECT_TRUE(gas->held);
    EXPECT_FALSE(brake->held);
    EXPECT_EQ(Axis(*w, "Vertical"), 1);
    EXPECT_NEAR(Axis(*w, "Horizontal"), -0.6f, 1e-3f);
    pad->Triggers(0.8f, 0.4f);   // the right one eased off but not let go; the left one pulled
    Frames(*w, 2);
    EXPECT_TRUE(gas->held) << "a trigger between its release and press points keeps its state";
    EXPECT_TRUE(brake->held);
    pad->Triggers(1, 0);
    Frames(*w, 2);
    EXPECT_FALSE(gas->held);
    EXPECT_EQ(Axis(*w, "Vertical"), -1);
    pad->Triggers(0, 0);
    pad->LeftStick(0, 0);
    Frames(*w, 2);
    EXPECT_FALSE(brake->held);
    EXPECT_EQ(Axis(*w, "Vertical"), 0);

    // A screen without an on-screen stick: the pad writes the axes itself, and gives them back.
    w->FindPath("Canvas/Joystick")->SetActive(false);
    pad->LeftStick(0, -1);
    Frames(*w, 2);
    EXPECT_NEAR(Axis(*w, "Vertical"), -1, 1e-3f);
    pad->LeftStick(0, 0);
    Frames(*w, 2);
    EXPECT_EQ(Axis(*w, "Vertical"), 0);
    EXPECT_TRUE(w->ErrorLines().empty());
}

TEST_F(GamepadTest, SouthPressesTheButtonAMarkerBroughtUpStartPausesAndEastIsTheBackKey) {
    auto w = Open("Play");
    Tap(*w, Pad::South);
    EXPECT_FALSE(On(*w, "Canvas/Paused")) << "the pause button is Start's, never the focus's";

    w->FindPath("Canvas/Task")->SetActive(true);   // the mother walks into a lit marker
    Frames(*w, 1);
    EXPECT_GT(RingAround(*w, "Canvas/Task"), 0.9) << "the focus is drawn around the button that came up";
    Tap(*w, Pad::South);
    EXPECT_TRUE(On(*w, "Flags/Task"));

    Tap(*w, Pad::Start);
    EXPECT_TRUE(On(*w, "Canvas/Paused"));
    Tap(*w, Pad::South);   // the panel's first button took the focus
    EXPECT_FALSE(On(*w, "Canvas/Paused"));
    EXPECT_FALSE(On(*w, "Flags/Home"));

    pad->Set(Pad::East, true);
    Frames(*w, 1);
    EXPECT_TRUE(w->GetInput().GetKeyDown(Key::Escape));
    pad->Set(Pad::East, false);
    Frames(*w, 1);
    EXPECT_FALSE(w->GetInput().GetKey(Key::Escape));
    EXPECT_TRUE(w->ErrorLines().empty());
}

TEST_F(GamepadTest, TheDpadMovesAVisibleFocusOverTheButtonsAPlayerCouldPress) {
    auto w = Open("Menu");
    EXPECT_GT(RingAround(*w, "Canvas/A"), 0.9) << "a new screen starts on its first button in reading order";
    EXPECT_LT(RingAround(*w, "Canvas/B"), 0.1);
    struct Step {
        Pad move;
        const char* focused;
    } steps[] = {
        {Pad::DpadRight, "Canvas/B"},
        {Pad::DpadDown, "Canvas/C"},   // nothing pressable straight below B: the nearest one below
        {Pad::DpadLeft, "Canvas/C"},   // nothing to the left: the focus stays
        {Pad::DpadUp, "Canvas/A"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.focused);
        Tap(*w, s.move);
        EXPECT_GT(RingAround(*w, s.focused), 0.9);
    }
    Tap(*w, Pad::DpadDown);
    Tap(*w, Pad::South);
    EXPECT_TRUE(On(*w, "Flags/C"));
    EXPECT_FALSE(On(*w, "Flags/A"));
    EXPECT_FALSE(On(*w, "Flags/Home")) << "the locked button is never focused";
}

TEST_F(GamepadTest, PullingThePadOutLetsGoOfWhatItHeld) {
    auto w = Open("Play");
    w->FindPath("Canvas/Gas")->SetActive(true);
    pad->LeftStick(1, 0);
    pad->Triggers(0, 1);
    Frames(*w, 2);
    EXPECT_TRUE(w->FindPath("Canvas/Gas")->GetComponent<HoldButton>()->held);
    pad.reset();
    Frames(*w, 2);
    EXPECT_FALSE(w->FindPath("Canvas/Gas")->GetComponent<HoldButton>()->held);
    EXPECT_FALSE(w->FindPath("Canvas/Joystick")->GetComponent<Joystick>()->held);
    EXPECT_EQ(Axis(*w, "Horizontal"), 0);
    EXPECT_EQ(Axis(*w, "Vertical"), 0);
}

}  // namespace
}  // namespace bd::test
