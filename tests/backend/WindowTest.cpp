// The game in a real window on a virtual display: what it draws (checked by pixels, kept as
// screenshots in the build folder), and that a player's clicks, keys and drags move the game exactly
// as the driver's `press`, `key` and `joystick` do.
#include <functional>
#include <map>
#include <sstream>

#include "WindowFixture.h"
#include "platform/ads/AdPresenter.h"
#include "platform/ads/MobileAds.h"
#include "platform/backend/UiLayout.h"
#include "platform/backend/WindowAdPresenter.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Text.h"
#include "platform/fade/ScreenFade.h"

namespace bd::test {
namespace {

// Window pixels from the top left, in the form Mean and Share take: x1 and y1 lie just past the
// region.
struct PixelRect {
    int x0, y0, x1, y1;
};

// The layout measures y from the bottom, so the element's upper edge (y + height) becomes y0. In a
// 1280x720 window a rect with y 100 and height 80 gives y0 = 540 and y1 = 620. An element that is
// not laid out fails the test but still yields a one-pixel region, so the caller's arithmetic goes
// on.
PixelRect RectOf(World& w, WindowBackend& win, const std::string& path) {
    CanvasScaling s = ScaleCanvas(win.Width(), win.Height());
    SceneObject* o = w.FindPath(path);
    for (const UiNode& n : LayoutUi(w, s.size))
        if (n.object == o)
            return {static_cast<int>(n.rect.x * s.scale), static_cast<int>(win.Height() - (n.rect.y + n.rect.height) * s.scale),
                    static_cast<int>((n.rect.x + n.rect.width) * s.scale), static_cast<int>(win.Height() - n.rect.y * s.scale)};
    ADD_FAILURE() << path << " is not on screen";
    return {0, 0, 1, 1};
}


// Everything a click or a key could have changed, in a form two worlds can be compared by.
std::string Snapshot(World& w) {
    std::ostringstream out;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        Vec3 p = o.Position();
        out << o.Path() << " " << o.ActiveSelf() << " " << p.x << " " << p.y << " " << p.z;
        if (auto* a = o.GetComponent<AudioSource>()) out << " plays " << a->playing << "/" << a->playCount;
        out << "\n";
        for (const SceneObject* k : o.Children()) walk(*k);
    };
    // Objects are written in tree order, so two worlds compare equal only if their hierarchies are
    // in the same order too.
    for (const SceneObject* r : w.Roots()) walk(*r);
    for (auto& l : w.LogLines()) out << "log " << l << "\n";
    for (auto& e : w.ErrorLines()) out << "error " << e << "\n";
    return out.str();
}

// Runs no frame itself: callers follow it with Frames, whose first pump comes before the first
// tick, so press and lift both arrive ahead of that tick.
void Click(WindowBackend& win, Vec2 at) {
    win.Push({SyntheticEvent::MouseDown, at.x, at.y});
    win.Push({SyntheticEvent::MouseUp, at.x, at.y});
}

using WindowScreens = WindowTest;

TEST_F(WindowScreens, TheMainMenuShowsItsSceneAndEveryVisibleButtonStandsOut) {
    auto w = MakeWorld("Menu", true);
    WindowBackend& win = Window(*w);
    Frames(*w, 5);
    PixelImage img = Shot(*w, "main-menu");
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    EXPECT_GT(DistinctColours(img), 100u) << "sky, ground, models and UI, not one flat colour";
    for (const char* path : {"Canvas/Play", "Canvas/Locked"}) {
        SCOPED_TRACE(path);
        PixelRect r = RectOf(*w, win, path);
        Vec3 inside = Mean(img, r.x0 + 8, r.y0 + 8, r.x0 + 40, r.y1 - 8);   // beside the label
        // A strip ten pixels high that ends four pixels above the button, clear of its edge.
        Vec3 above = Mean(img, r.x0, r.y0 - 14, r.x1, r.y0 - 4);
        // Channels run from 0 to 255, so a difference of 24 in each of the three is enough: its
        // length is about 41.6.
        EXPECT_GT(Distance(inside, above), 40) << "the button's region differs from what is around it";
    }
    // Held down, the Play button takes its pressed colour (darker); the locked one is see-through.
    PixelRect play = RectOf(*w, win, "Canvas/Play");
    Vec3 normal = Mean(img, play.x0 + 8, play.y0 + 8, play.x0 + 40, play.y1 - 8);
    Vec2 at = PointOf(*w, "Canvas/Play");
    win.Push({SyntheticEvent::MouseDown, at.x, at.y});
    // Only the events are pumped, with no tick, so the pressed colour has to come from the input
    // handling and the drawing alone.
    win.PumpEvents();
    PixelImage pressed = Shot(*w, "main-menu-pressed");
    Vec3 held = Mean(pressed, play.x0 + 8, play.y0 + 8, play.x0 + 40, play.y1 - 8);
    // x is the red channel; it must drop by more than 20 of 255.
    EXPECT_LT(held.x, normal.x - 20);
    win.Push({SyntheticEvent::MouseUp, 0, 0});   // lifted elsewhere: no click
    Frames(*w, 1);
    EXPECT_FALSE(w->FindPath("Canvas/Panel")->ActiveSelf());
}

TEST_F(WindowScreens, ALevelDrawsItsSceneAndTheFadeAtFullCoversTheWholeFrame) {
    auto w = MakeWorld("Level", true);
    Frames(*w, 5);
    PixelImage img = Shot(*w, "level");
    EXPECT_GT(DistinctColours(img), 100u);
    // Takes the colour of one pixel low in the frame and requires that less than 80% of the image
    // has exactly that colour.
    EXPECT_LT(Share(img, img.At(640, 600)), 0.8) << "the ground does not fill the frame";
    // Black must be rare before the fade, or the black measured afterwards would prove nothing.
    EXPECT_LT(Share(img, 0x000000ffu), 0.01);

    w->FindPath("Fade")->GetComponent<ScreenFade>()->FadeIn(0.5f);
    Frames(*w, 40);   // two thirds of a second: dark, and still held dark
    ASSERT_FLOAT_EQ(w->FindPath("Fade")->GetComponent<ScreenFade>()->alpha, 1);
    PixelImage dark = Shot(*w, "level-faded");
    // Of the 921600 pixels in a 1280x720 frame, at most 921 may be anything but opaque black.
    EXPECT_GT(Share(dark, 0x000000ffu), 0.999) << "UI, minimap and scene all under the fade";
}

// Texts are laid out once and drawn from that copy while nothing about them changes: each change
// must show in the very next frame, as a window that drew the changed text from the start shows it
// (a stale copy would keep the old glyphs, place or colour).
TEST_F(WindowScreens, AChangedTextShowsInTheNextFrameAsAFreshWindowDrawsIt) {
    struct Change {
        const char* name;
        std::function<void(Text&, RectTransform&)> apply;
    };
    // The order matters: the changes pile up on the same title, so each picture shows its own
    // change and all those before it.
    const std::vector<Change> changes = {
        {"text", [](Text& t, RectTransform&) { t.text = "Busy Night"; }},
        {"colour", [](Text& t, RectTransform&) { t.color = {1, 0.85f, 0.2f, 1}; }},
        {"place", [](Text&, RectTransform& r) { r.anchoredPosition.y -= 40; }},
        {"size", [](Text& t, RectTransform&) { t.fontSize = 56; }},
        {"alignment", [](Text& t, RectTransform&) { t.alignment = 3; }},
    };
    auto title = [](World& w) -> std::pair<Text*, RectTransform*> {
        SceneObject* o = w.FindPath("Canvas/Title");
        return {o ? o->GetComponent<Text>() : nullptr, o ? o->GetComponent<RectTransform>() : nullptr};
    };
    // The title as it stands, drawn for some frames (its layout is the one kept), then changed
    // one way after another. One window at a time: each has a context of its own.
    std::vector<PixelImage> shots;
    {
        auto w = MakeWorld("Menu", true);
        auto [text, rect] = title(*w);
        // The lookup gives null pointers when the title or one of its components is absent, so the
        // test stops here rather than in a change.
        ASSERT_TRUE(text && rect);
        Frames(*w, 5);
        shots.push_back(Shot(*w, "text-before"));
        for (const Change& c : changes) {
            c.apply(*text, *rect);
            // Exactly one frame per change: a second would hide a text that is refreshed a frame
            // late.
            Frames(*w, 1);
            shots.push_back(Shot(*w, std::string("text-") + c.name));
        }
    }
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(changes[i].name);
        // The same changes, up to this one, before a fresh window's first frame.
        auto w = MakeWorld("Menu", true);
        auto [text, rect] = title(*w);
        ASSERT_TRUE(text && rect);
        // Applies changes 0 to i, the state the long-lived window had reached when shot i + 1 was
        // taken.
        for (size_t j = 0; j <= i; ++j) changes[j].apply(*text, *rect);
        // Matches the age of the other world, so anything that moves with time stands in the same
        // place. The first window ran 5 frames and then one per change: for "colour" (i = 1) that
        // is 5 + 2 = 7, and 6 + 1 gives the same.
        Frames(*w, static_cast<int>(6 + i));
        PixelImage expected = Shot(*w, std::string("text-") + changes[i].name + "-fresh");
        // Whole images are compared byte for byte. Shot 0 is the untouched title, so the picture
        // for change i sits at i + 1.
        EXPECT_TRUE(shots[i + 1].rgba == expected.rgba);
        EXPECT_FALSE(shots[i + 1].rgba == shots[i].rgba) << "the change shows at all";
    }
}

using WindowInput = WindowTest;

// Two worlds start from the same scene and run the same number of frames; one is clicked through
// its window and the other is driven directly. Any difference in positions, active flags, sounds
// or log lines shows up in the snapshots. The locked button checks the refusal: neither path may
// open the panel.
TEST_F(WindowInput, AClickDoesExactlyWhatTheDriversPressDoes) {
    struct Case {
        const char* button;
        bool opensPanel;
    } cases[] = {{"Canvas/Play", true}, {"Canvas/Locked", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto win = MakeWorld("Menu", true);
        auto drv = MakeWorld("Menu", false);
        Frames(*win, 2);
        Frames(*drv, 2);
        Click(Window(*win), PointOf(*win, c.button));
        Frames(*win, 2);
        Button* b = drv->FindPath(c.button)->GetComponent<Button>();
        if (CanPress(*b)) b->Click();   // the driver's `press`, which refuses the locked button
        Frames(*drv, 2);
        EXPECT_EQ(Snapshot(*win), Snapshot(*drv));
        EXPECT_EQ(win->FindPath("Canvas/Panel")->ActiveSelf(), c.opensPanel);
    }
}

TEST_F(WindowInput, AClickReachesOnlyTheTopmostElementAndOnlyWhereItIsLifted) {
    auto w = MakeWorld("Menu", true);
    WindowBackend& win = Window(*w);
    Frames(*w, 2);
    Vec2 play = PointOf(*w, "Canvas/Play");
    Click(win, play);
    Frames(*w, 1);
    ASSERT_TRUE(w->FindPath("Canvas/Panel")->ActiveSelf());
    auto* sound = w->FindPath("Sound")->GetComponent<AudioSource>();
    // The play count serves as a click counter from here on: 1 after Play, still 1 after the
    // blocked click, 2 after Close.
    EXPECT_EQ(sound->playCount, 1);

    Click(win, play);   // the open panel now lies over the Play button
    Frames(*w, 1);
    EXPECT_EQ(sound->playCount, 1);

    // Can be looked up only now that the panel is open, since inactive elements are left out of
    // the layout.
    Vec2 close = PointOf(*w, "Canvas/Panel/Close");
    win.Push({SyntheticEvent::MouseDown, close.x, close.y});
    win.Push({SyntheticEvent::MouseMove, close.x + 300, close.y});
    win.Push({SyntheticEvent::MouseUp, close.x + 300, close.y});   // slid off before lifting
    Frames(*w, 1);
    EXPECT_TRUE(w->FindPath("Canvas/Panel")->ActiveSelf());
    // The same point as the press that slid off, so the only difference is where the button is
    // lifted.
    Click(win, close);
    Frames(*w, 1);
    EXPECT_FALSE(w->FindPath("Canvas/Panel")->ActiveSelf());
    EXPECT_EQ(sound->playCount, 2);
}

TEST_F(WindowInput, HoldingWWalksTheMotherExactlyAsTheDriversKeyDoes) {
    auto win = MakeWorld("Level", true);
    auto drv = MakeWorld("Level", false);
    Frames(*win, 2);
    Frames(*drv, 2);
    // The zeros fill the position and finger id, which come before the key in the event.
    Window(*win).Push({SyntheticEvent::KeyDown, 0, 0, 0, Key::W});
    Frames(*win, 45);
    Window(*win).Push({SyntheticEvent::KeyUp, 0, 0, 0, Key::W});
    Frames(*win, 5);
    drv->GetInput().Press(Key::W);
    Frames(*drv, 45);
    drv->GetInput().Release(Key::W);
    Frames(*drv, 5);
    Vec3 a = win->FindPath("Mother")->Position(), b = drv->FindPath("Mother")->Position();
    // 45 frames of 1/60 s at 4 m/s make 3 m; the limit of 2.5 leaves room for a slower start.
    EXPECT_GT(a.z, 2.5f) << "three quarters of a second at 4 m/s";
    // Compared exactly: both worlds take the same fixed steps with the key held for the same 45
    // ticks, so not even rounding may differ.
    EXPECT_EQ(a, b);
}

TEST_F(WindowInput, DraggingTheStickByMouseOrFingerWalksAsTheDriversJoystickDoes) {
    for (bool finger : {false, true}) {
        SCOPED_TRACE(finger ? "finger" : "mouse");
        auto win = MakeWorld("Level", true);
        auto drv = MakeWorld("Level", false);
        Frames(*win, 2);
        Frames(*drv, 2);
        WindowBackend& window = Window(*win);
        Vec2 centre = PointOf(*win, "Canvas/Joystick");
        using K = SyntheticEvent::Kind;
        // The id 3 is repeated in the move and the lift, which ties the three events to one
        // finger.
        window.Push({finger ? K::FingerDown : K::MouseDown, centre.x, centre.y, 3});
        // The stick is 240 units wide and reaches half of that. At 1280x720 one unit is one pixel,
        // so 120 pixels is full deflection.
        window.Push({finger ? K::FingerMove : K::MouseMove, centre.x + 120, centre.y, 3});   // to the rim, right
        Frames(*win, 30);
        EXPECT_NEAR(win->GetInput().GetAxis("Horizontal"), 1, 1e-4f);
        window.Push({finger ? K::FingerUp : K::MouseUp, centre.x + 120, centre.y, 3});
        Frames(*win, 5);
        EXPECT_EQ(win->GetInput().GetAxis("Horizontal"), 0);

        auto* stick = drv->FindPath("Canvas/Joystick")->GetComponent<Joystick>();
        // The same full deflection to the right, given directly and held for the same 30 frames as
        // the drag.
        stick->Move(1, 0);
        Frames(*drv, 30);
        stick->Release();
        Frames(*drv, 5);
        Vec3 a = win->FindPath("Mother")->Position(), b = drv->FindPath("Mother")->Position();
        EXPECT_GT(a.x, 1.5f);
        // A small tolerance here, unlike the key test, because the drag reaches its deflection
        // through pixel coordinates and scaling.
        EXPECT_NEAR(Distance(a, b), 0, 1e-3f);
    }
}

using WindowBehaviour = WindowTest;

TEST_F(WindowBehaviour, MinimisingStopsDrawingAndTheCloseButtonAsksToQuit) {
    auto w = MakeWorld("Menu", true);
    WindowBackend& win = Window(*w);
    win.Push({SyntheticEvent::KeyDown, 0, 0, 0, Key::W});
    Frames(*w, 1);
    // Makes sure the key really was down, so that finding it up later means minimising released
    // it.
    ASSERT_TRUE(w->GetInput().GetKey(Key::W));
    win.Push({SyntheticEvent::Minimise});
    win.PumpEvents();
    EXPECT_TRUE(win.Minimised());
    Frames(*w, 1);
    EXPECT_FALSE(w->GetInput().GetKey(Key::W)) << "keys held when the window went away are let go";
    win.Push({SyntheticEvent::Restore});
    // Pumping alone must bring the window back; no tick is needed for it.
    win.PumpEvents();
    EXPECT_FALSE(win.Minimised());
    // Checked just before the close event, so neither minimising nor restoring can be what asked
    // to quit.
    EXPECT_FALSE(win.QuitRequested());
    win.Push({SyntheticEvent::Close});
    win.PumpEvents();
    EXPECT_TRUE(win.QuitRequested());
}

TEST_F(WindowBehaviour, MenuMusicAndClicksSoundOnTheMixer) {
    auto w = MakeWorld("Menu", true);
    WindowBackend& win = Window(*w);
    // Needs the silent audio driver that TestDisplay selects before it starts the display.
    ASSERT_TRUE(win.SoundOpen()) << win.Notes();
    Frames(*w, 2);
    EXPECT_EQ(win.SoundChannelsPlaying(), 1) << "the looping menu music";
    Click(win, PointOf(*w, "Canvas/Play"));
    Frames(*w, 1);
    EXPECT_EQ(win.SoundChannelsPlaying(), 2) << "the click over the music, which goes on";
    // A second click in the frame the music goes: right after that frame only the click sounds. (The
    // first click may be over by then: a frame can take longer than a click, under emulation.)
    Click(win, PointOf(*w, "Canvas/Panel/Close"));
    w->FindPath("Music")->SetActive(false);
    Frames(*w, 1);
    EXPECT_EQ(win.SoundChannelsPlaying(), 1);
}

using WindowAds = WindowTest;

TEST_F(WindowAds, AnInterstitialCoversTheGameAndTakesEveryTouchUntilClosed) {
    auto w = MakeWorld("Menu", true);
    WindowBackend& win = Window(*w);
    Frames(*w, 2);
    std::vector<AdResult> results;
    // The last value is the countdown in seconds; with 0 there is nothing to wait for before
    // closing.
    GetAdPresenter(*w).Show({"AdMob", AdFormat::Interstitial, "unit", "Test interstitial", 0},
                            [&](AdResult r) { results.push_back(r); });
    Frames(*w, 2);
    PixelRect play = RectOf(*w, win, "Canvas/Play");
    PixelImage img = Shot(*w, "ad-interstitial");
    Vec3 under = Mean(img, play.x0 + 8, play.y0 + 8, play.x0 + 40, play.y1 - 8);
    // Red is the channel to watch, being strong in the button's orange; the ad over it must bring
    // the mean below 200.
    EXPECT_LT(under.x, 200) << "the orange button is hidden under the ad";

    // The button keeps its place in the game's layout under the ad, so its point can still be
    // found and clicked.
    Click(win, PointOf(*w, "Canvas/Play"));
    Frames(*w, 2);
    EXPECT_FALSE(w->FindPath("Canvas/Panel")->ActiveSelf()) << "the game under the ad gets no touch";
    // A touch on the ad away from its close button must not end it either.
    EXPECT_TRUE(results.empty());

    CanvasScaling s = ScaleCanvas(win.Width(), win.Height());
    Rect close = WindowAdPresenter::CloseButton(s.size);
    // The close button comes as a canvas rect from the presenter, not as an element with a path,
    // so its centre is scaled and flipped here just as PointOf does it.
    Click(win, {(close.x + close.width / 2) * s.scale, win.Height() - (close.y + close.height / 2) * s.scale});
    Frames(*w, 1);
    // Comparing the whole list also catches a callback that fires twice.
    EXPECT_EQ(results, std::vector<AdResult>{AdResult::Closed});
    EXPECT_FALSE(GetAdPresenter(*w).IsShowing());
}

TEST_F(WindowAds, ARewardedVideoClosedBeforeItsCountdownIsSkippedAndAfterItCompleted) {
    struct Case {
        int framesWatched;
        bool backKey;   // closed by the back key rather than the close button
        AdResult result;
    } cases[] = {{30, false, AdResult::Skipped}, {90, false, AdResult::Completed}, {30, true, AdResult::Skipped}};
    // Each case gets a new world, so neither a countdown nor a result carries over from the one
    // before.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.framesWatched << (c.backKey ? " back key" : " close button"));
        auto w = MakeWorld("Menu", true);
        WindowBackend& win = Window(*w);
        std::vector<AdResult> results;
        GetAdPresenter(*w).Show({"Corvel", AdFormat::RewardedVideo, "rewardedVideo", "Watch to earn", 1.0f},
                                [&](AdResult r) { results.push_back(r); });
        Frames(*w, c.framesWatched);
        // The countdown is one second: after 30 frames 0.5 is left, and after 90 the difference is
        // -0.5, held at 0. The tolerance of 0.05 is three frames.
        EXPECT_NEAR(GetAdPresenter(*w).CountdownLeft(), std::max(0.0f, 1.0f - c.framesWatched / 60.0f), 0.05f);
        if (c.framesWatched == 30) Shot(*w, "ad-rewarded");
        if (c.backKey) {
            win.Push({SyntheticEvent::KeyDown, 0, 0, 0, Key::Escape});
        } else {
            CanvasScaling s = ScaleCanvas(win.Width(), win.Height());
            Rect close = WindowAdPresenter::CloseButton(s.size);
            Click(win, {(close.x + close.width / 2) * s.scale, win.Height() - (close.y + close.height / 2) * s.scale});
        }
        // A single frame, because GetKeyDown below tells of a press in the current frame only;
        // after a second one the check would pass whoever had taken the key.
        Frames(*w, 1);
        EXPECT_EQ(results, std::vector<AdResult>{c.result});
        EXPECT_FALSE(w->GetInput().GetKeyDown(Key::Escape)) << "the back key went to the ad, not the game";
    }
}

TEST_F(WindowAds, ALoadedBannerShowsAsAStripAtItsPositionUntilHidden) {
    auto w = MakeWorld("Level", true);
    Frames(*w, 2);
    // The same level without the banner shows that the strip's colour is not there already.
    PixelImage before = Shot(*w, "level-no-banner");
    auto banner = std::make_shared<BannerView>("banner-unit", AdSize::SmartBanner, AdPosition::Bottom);
    banner->LoadAd(AdRequest{});
    // Loading takes some frames, so the world runs until the banner reports it is loaded. The
    // limit of 600 frames, ten seconds of game time, keeps a load that never ends from hanging the
    // test.
    for (int i = 0; i < 600 && !banner->IsLoaded(); ++i) Frames(*w, 1);
    ASSERT_TRUE(banner->IsLoaded()) << "the stand-in fills banners";
    // No frame runs between loading and this picture, nor between Hide and the last one, so the
    // screenshot itself must follow the banner's current state.
    PixelImage shown = Shot(*w, "level-banner");
    // Rows 700 to 717 count from the top, so they lie at the foot of the 720-pixel frame. More
    // than half of their 23040 pixels must have exactly this colour, which leaves room for the
    // banner's text.
    EXPECT_GT(Share(shown, 0xf7f7f7ffu, 0, 700, 1280, 718), 0.5) << "the bottom strip is the banner";
    EXPECT_LT(Share(before, 0xf7f7f7ffu, 0, 700, 1280, 718), 0.01);
    EXPECT_LT(Share(shown, 0xf7f7f7ffu, 0, 0, 1280, 600), 0.01) << "only the strip";
    banner->Hide();
    PixelImage hidden = Shot(*w, "level-banner-hidden");
    EXPECT_LT(Share(hidden, 0xf7f7f7ffu, 0, 700, 1280, 718), 0.01);
}

}  // namespace
}  // namespace bd::test
