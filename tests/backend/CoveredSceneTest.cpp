// The scene is not shaded where opaque UI will be drawn over it: the pictures must come out exactly
// as when every pixel of the scene is shaded, and UI that lets the scene through must not hide it.
#include <algorithm>
#include <functional>
#include <vector>

#include "WindowFixture.h"

#include "platform/backend/UiLayout.h"
#include "platform/clock/Clock.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Image.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"

namespace bd::test {
namespace {

const std::string kCoveredSceneContent = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";

class CoveredScene : public WindowTest {
protected:
    // The two pictures are taken seconds apart; the house's clock follows the device's clock, so
    // it is held still or its hands would differ by a pixel.
    void SetUp() override {
        WindowTest::SetUp();
        LocalDateTime morning;
        morning.year = 2026, morning.month = 12, morning.day = 23, morning.hour = 8, morning.minute = 30;
        DeviceClock::Pin(morning);
    }
    void TearDown() override {
        DeviceClock::Unpin();
        WindowTest::TearDown();
    }

    struct View {
        const char* name;
        const char* scene;
        int level;                                  // SelectedLevel for a level, -1 for a menu
        std::function<void(World&)> change;         // done before the picture, after the scene settled
        int skyColumn = 66;                         // a column of the Play button where the sky shows through
    };

    // The view drawn with the covered scene skipped (`skip`) or shaded in full; `covered` gets the
    // share of the window's pixels the UI was found to cover opaquely.
    PixelImage ShotOf(const View& v, bool skip, double* covered = nullptr) {
        WindowOptions options;
        options.sound = false;
        options.skipCoveredScene = skip;
        auto w = OpenWindowed(kCoveredSceneContent, options);
        if (!Windowed(*w)) return {};
        LoadAppConfig(*w, kCoveredSceneContent);
        if (v.level >= 0) w->Settings().SetInt("SelectedLevel", v.level);
        w->LoadSceneNow(JsonContent::Open(kCoveredSceneContent)->SceneIndex(v.scene));
        Frames(*w, 3);
        if (v.level >= 0) {
            w->FindPath("Canvas/Objectives/OK")->GetComponent<Button>()->Click();
            Frames(*w, 20);
        }
        if (v.change) v.change(*w);
        Frames(*w, 3);
        WindowBackend& win = Window(*w);
        if (covered) {
            CanvasScaling s = ScaleCanvas(win.Width(), win.Height());
            double area = 0;
            for (const PixelRect& r : OpaqueRects(LayoutUi(*w, s.size), s, win.Width(), win.Height(), nullptr))
                area += static_cast<double>(r.width) * r.height;
            *covered = area / (static_cast<double>(win.Width()) * win.Height());
        }
        return Shot(*w, std::string("covered-") + v.name + (skip ? "-skipped" : "-shaded"));
    }

    // Pixels that differ between the two pictures.
    static size_t Differing(const PixelImage& a, const PixelImage& b) {
        size_t n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += a.At(x, y) != b.At(x, y);
        return n;
    }

    void ExpectSamePictures(const View& v, double minCovered, double maxCovered) {
        SCOPED_TRACE(v.name);
        double covered = 0;
        PixelImage skipped = ShotOf(v, true, &covered), shaded = ShotOf(v, false);
        ASSERT_GT(skipped.width, 0);
        ASSERT_EQ(skipped.width, shaded.width);
        ASSERT_EQ(skipped.height, shaded.height);
        // The comparison means something only where the UI does cover part of the scene.
        EXPECT_GE(covered, minCovered);
        EXPECT_LE(covered, maxCovered);
        EXPECT_EQ(Differing(skipped, shaded), 0u);
    }
};

TEST_F(CoveredScene, TheMenuAndLevelViewsLookTheSameWithTheSceneUnderOpaqueUiSkipped) {
    // The menu's title bar and buttons; a level's HUD, its market, and its pause panel over the view.
    ExpectSamePictures({"menu", "MainMenu", -1, nullptr}, 0.2, 0.6);
    ExpectSamePictures({"level1", "GamePlay", 0, nullptr}, 0.01, 0.6);
    ExpectSamePictures({"pause", "GamePlay", 0, [](World& w) { w.FindPath("Canvas/PauseButton")->GetComponent<Button>()->Click(); }},
                       0.01, 1.0);
}

TEST_F(CoveredScene, UiThatLetsTheSceneThroughHidesNothingOfIt) {
    // The menu's Play button sits over the sky, whose gradient shows through wherever it is not opaque.
    auto play = [](World& w) { return w.FindPath("Canvas/Play"); };
    const View views[] = {
        {"play-half-alpha", "MainMenu", -1, [&](World& w) { play(w)->GetComponent<Image>()->color.a = 0.5f; }},
        {"play-tint-translucent", "MainMenu", -1, [&](World& w) { play(w)->GetComponent<Button>()->normalColor.a = 0.6f; }},
        {"canvas-fading", "MainMenu", -1, [](World& w) { w.FindPath("Canvas")->AddComponent<CanvasGroup>().alpha = 0.7f; }},
        {"play-half-filled", "MainMenu", -1, [&](World& w) {
             Image& img = *play(w)->GetComponent<Image>();
             img.type = 3, img.fillMethod = 0, img.fillAmount = 0.43f;
         }, 330},
        {"play-radial-fill", "MainMenu", -1, [&](World& w) {
             Image& img = *play(w)->GetComponent<Image>();
             img.type = 3, img.fillMethod = 4, img.fillAmount = 0.8f;
         }, -1},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        PixelImage skipped = ShotOf(v, true), shaded = ShotOf(v, false);
        ASSERT_GT(skipped.width, 0);
        ASSERT_EQ(skipped.width, shaded.width);
        EXPECT_EQ(Differing(skipped, shaded), 0u);
        // The sky shows through the button: a column of it clear of the label changes colour from
        // top to bottom. (Where a radial fill's cut lies the pictures' sameness says enough.)
        if (v.skyColumn < 0) continue;
        std::vector<unsigned> column;
        for (int y = 160; y < 240; ++y) column.push_back(skipped.At(v.skyColumn, y));
        std::sort(column.begin(), column.end());
        EXPECT_GT(std::unique(column.begin(), column.end()) - column.begin(), 3) << "no sky under the Play button";
    }
}

}  // namespace
}  // namespace bd::test
