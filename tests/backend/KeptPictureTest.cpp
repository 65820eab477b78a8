// A frame that would make exactly the GL calls of the frame it follows shows the picture kept from
// that one. Whatever a player can see change must show in the very next picture exactly as a window
// that keeps nothing draws it (a stale picture would keep the old one), and a screen that stands
// still must really be shown from the kept picture, to the pixel as it would be drawn.
#include <functional>
#include <memory>
#include <vector>

#include "WindowFixture.h"

#include "platform/ads/AdPresenter.h"
#include "platform/clock/Clock.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Image.h"
#include "platform/engine/Light.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Text.h"
#include "platform/fade/ScreenFade.h"

namespace bd::test {
namespace {

const std::string kKeptContent = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";

LocalDateTime Morning(int second) {
    LocalDateTime t;
    t.year = 2026, t.month = 12, t.day = 23, t.hour = 8, t.minute = 30, t.second = second;
    return t;
}

// A picture as a download hands it over: `size` pixels square, in two colours of squares.
std::shared_ptr<const std::vector<unsigned char>> Checks(int size, unsigned a, unsigned b) {
    auto px = std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            unsigned c = ((x / 8 + y / 8) % 2) ? a : b;
            for (int k = 0; k < 4; ++k) (*px)[static_cast<size_t>(y * size + x) * 4 + k] = static_cast<unsigned char>(c >> (24 - 8 * k));
        }
    return px;
}

class KeptPicture : public WindowTest {
protected:
    // The house's clock follows the device's: held still, so that only a case that moves it does.
    void SetUp() override {
        WindowTest::SetUp();
        DeviceClock::Pin(Morning(0));
    }
    void TearDown() override {
        DeviceClock::Unpin();
        WindowTest::TearDown();
    }

    struct Case {
        const char* name;
        int level;                                             // SelectedLevel, paused; -1: the main menu
        std::function<void(World&)> prepare;                   // before the view settles
        std::function<void(World&, WindowBackend&)> change;    // may run frames
    };

    struct Pictures {
        PixelImage before, next;
        bool keptBefore = false, keptNext = true;
    };

    // The case's view settled, then changed; `keep`: the window keeps its picture.
    Pictures Take(const Case& c, bool keep) {
        WindowOptions options;
        options.sound = false;
        options.keepPicture = keep;
        auto w = OpenWindowed(kKeptContent, options);
        if (!Windowed(*w)) return {};
        WindowBackend& win = Window(*w);
        LoadAppConfig(*w, kKeptContent);
        w->Settings().SetInt("SelectedLevel", std::max(0, c.level));
        w->LoadSceneNow(JsonContent::Open(kKeptContent)->SceneIndex(c.level < 0 ? "MainMenu" : "GamePlay"));
        Frames(*w, 3);
        if (c.level >= 0) {
            w->FindPath("Canvas/Objectives/OK")->GetComponent<Button>()->Click();
            Frames(*w, 20);
            w->FindPath("Canvas/PauseButton")->GetComponent<Button>()->Click();
        }
        if (c.prepare) c.prepare(*w);
        Frames(*w, 5);
        std::string name = std::string("kept-") + c.name + (keep ? "" : "-live");
        Pictures p;
        p.before = Shot(*w, name + "-before");
        p.keptBefore = win.LastFrameKept();
        c.change(*w, win);
        p.next = Shot(*w, name);
        p.keptNext = win.LastFrameKept();
        return p;
    }
};

TEST_F(KeptPicture, EveryChangeShowsInTheNextPictureAsAWindowThatKeepsNoneDrawsIt) {
    auto path = [](World& w, const char* p) { return w.FindPath(p); };
    auto showIcon = [&](World& w) { path(w, "Canvas/Promo Icon")->GetComponent<CanvasGroup>()->alpha = 1; };
    auto icon = [&](World& w) { return path(w, "Canvas/Promo Icon/Image")->GetComponent<RawImage>(); };
    const Case cases[] = {
        // Glyphs the atlas holds already: only the quads change.
        {"text", -1, nullptr, [&](World& w, WindowBackend&) { path(w, "Canvas/Title")->GetComponent<Text>()->text = "Day Busy"; }},
        {"colour", -1, nullptr, [&](World& w, WindowBackend&) { path(w, "Canvas/Play")->GetComponent<Image>()->color = {0.2f, 0.6f, 0.3f, 1}; }},
        {"button-held", -1, nullptr, [&](World& w, WindowBackend& win) {
             Vec2 at = PointOf(w, "Canvas/Play");
             win.Push({SyntheticEvent::MouseDown, at.x, at.y});
             win.PumpEvents();
         }},
        {"object-moved", -1, nullptr, [&](World& w, WindowBackend&) {
             SceneObject* car = path(w, "Car");
             car->SetPosition(car->Position() + Vec3{0.4f, 0, 0});
         }},
        {"camera-moved", -1, nullptr, [&](World& w, WindowBackend&) {
             SceneObject* cam = path(w, "Main Camera");
             cam->SetRotation(Quat::Euler(7, 1, 0));
         }},
        {"sun", -1, nullptr, [&](World& w, WindowBackend&) { w.FindObjectOfType<Light>()->intensity *= 0.7f; }},
        {"sky", -1, nullptr, [&](World& w, WindowBackend&) { w.SetSkybox("Evening"); }},
        {"picture-arrives", -1, showIcon, [&](World& w, WindowBackend&) { icon(w)->SetPixels(64, 64, Checks(64, 0xff8800ffu, 0x2040a0ffu)); }},
        // The same size again, so the new texture may well get the old one's name.
        {"picture-replaced", -1, [&](World& w) {
             showIcon(w);
             icon(w)->SetPixels(64, 64, Checks(64, 0xff8800ffu, 0x2040a0ffu));
         }, [&](World& w, WindowBackend&) { icon(w)->SetPixels(64, 64, Checks(64, 0x20c040ffu, 0xf0f0f0ffu)); }},
        {"fade", -1, [&](World& w) { path(w, "Menu")->AddComponent<ScreenFade>(); },
         [&](World& w, WindowBackend&) { ScreenFade::Of(w)->alpha = 0.4f; }},
        {"ad-opens", -1, nullptr, [&](World& w, WindowBackend&) {
             GetAdPresenter(w).Show({"AdMob", AdFormat::Interstitial, "unit", "Test interstitial", 0}, [](AdResult) {});
         }},
        {"resized", -1, nullptr, [&](World& w, WindowBackend& win) {
             win.Push({SyntheticEvent::Resize, 1024, 640});
             for (int i = 0; i < 100 && win.Width() != 1024; ++i) Frames(w, 1);
             ASSERT_EQ(win.Width(), 1024);
         }},
        // A paused level: the clock on the house's wall goes on with the device's time.
        {"device-clock", 0, nullptr, [&](World& w, WindowBackend&) {
             DeviceClock::Pin(Morning(20));
             Frames(w, 1);
         }},
        {"mother-moved", 0, nullptr, [&](World& w, WindowBackend&) {
             SceneObject* mother = path(w, "Mother");
             mother->SetPosition(mother->Position() + Vec3{0.3f, 0, 0.3f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceClock::Pin(Morning(0));
        Pictures kept = Take(c, true), live = Take(c, false);
        ASSERT_GT(kept.next.width, 0);
        EXPECT_TRUE(kept.keptBefore) << "the settled view is shown from the kept picture";
        EXPECT_TRUE(kept.before.rgba == live.before.rgba) << "the kept picture is the one drawing gives";
        EXPECT_FALSE(kept.keptNext) << "the changed view is drawn";
        EXPECT_TRUE(kept.next.rgba == live.next.rgba);
        EXPECT_FALSE(kept.next.rgba == kept.before.rgba) << "the change shows at all";
    }
}

// A screen nothing changes on costs the copy of the kept picture and no drawing, frame after frame;
// the first frame that differs is drawn again, and the new picture is kept in its turn.
TEST_F(KeptPicture, AStillMenuIsShownFromTheKeptPictureUntilSomethingChanges) {
    WindowOptions options;
    options.sound = false;
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        options.keepPicture = keep;
        auto w = OpenWindowed(kKeptContent, options);
        ASSERT_TRUE(Windowed(*w));
        WindowBackend& win = Window(*w);
        LoadAppConfig(*w, kKeptContent);
        w->LoadSceneNow(JsonContent::Open(kKeptContent)->SceneIndex("MainMenu"));
        Frames(*w, 5);
        int64_t shown = win.KeptFramesShown();
        Frames(*w, 30);
        EXPECT_EQ(win.KeptFramesShown() - shown, keep ? 30 : 0);
        EXPECT_GT(win.LastDrawCalls(), 0) << "the picture's own calls are still counted";
        w->FindPath("Canvas/Play")->GetComponent<Image>()->color = {0.2f, 0.6f, 0.3f, 1};
        Frames(*w, 1);
        EXPECT_FALSE(win.LastFrameKept());
        // The second frame like it is drawn off screen and kept, the third shows it.
        Frames(*w, 2);
        EXPECT_EQ(win.LastFrameKept(), keep);
    }
}

}  // namespace
}  // namespace bd::test
