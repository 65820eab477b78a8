// The way-finding HUD of the real gameplay scene in a window: after "Let's go" in every level, and
// in the middle of a step, the guide arrow or the edge pointer is on screen, the minimap shows the
// drawn town and the lit marker's icon where the level puts it, and the hint line names the step.
#include <cmath>
#include <functional>
#include <set>

#include "WindowFixture.h"
#include "avatar/CheckpointCube.h"
#include "avatar/arrowLookat.h"
#include "level/GuideTarget.h"
#include "level/Manager.h"
#include "level/StepHint.h"
#include "platform/backend/UiLayout.h"
#include "platform/engine/Button.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Text.h"
#include "platform/minimap/Minimap.h"
#include "platform/minimap/MinimapMarker.h"

namespace bd::test {
namespace {

const std::string kContent = std::string(BUSYDAY_TEST_FIXTURES) + "/../../content";

struct Rgb {
    int r, g, b;
};
Rgb At(const PixelImage& img, int x, int y) {
    unsigned p = img.At(std::clamp(x, 0, img.width - 1), std::clamp(y, 0, img.height - 1));
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}
// The marker colour of the map icon and the edge pointer (drawn flat, so exact but for blending).
bool MarkerPink(Rgb c) { return std::abs(c.r - 237) < 25 && std::abs(c.g - 41) < 30 && std::abs(c.b - 217) < 25; }
// The guide arrow's paint, lit: a warm yellow in light or shade.
bool ArrowYellow(Rgb c) { return c.r > 120 && c.g > 90 && c.b < 0.45 * c.g && c.r >= c.g && c.r - c.g < 90; }

int Count(const PixelImage& img, int x0, int y0, int x1, int y1, bool (*test)(Rgb), const Rect* skip = nullptr) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            if (skip && skip->Contains({static_cast<float>(x), static_cast<float>(img.height - y)})) continue;
            n += test(At(img, x, y));
        }
    return n;
}

size_t ColoursIn(const PixelImage& img, const Rect& r) {
    std::set<unsigned> colours;
    for (int y = img.height - static_cast<int>(r.y + r.height); y < img.height - static_cast<int>(r.y); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) colours.insert(img.At(x, y) & 0xf0f0f000u);
    return colours.size();
}

// Window pixels (top-left origin) of a world point in front of the main camera; false behind it.
bool Project(World& w, Vec3 p, int width, int height, Vec2* out) {
    Camera* cam = MainCamera(w);
    if (!cam) return false;
    Vec3 l = cam->Object().Rotation().Inverse() * (p - cam->Object().Position());
    if (l.z < 0.3f) return false;
    float t = std::tan(cam->fieldOfView * 0.017453293f / 2), aspect = static_cast<float>(width) / height;
    Vec2 ndc{l.x / (l.z * t * aspect), l.y / (l.z * t)};
    *out = {(ndc.x + 1) / 2 * width, (1 - ndc.y) / 2 * height};
    return std::fabs(ndc.x) < 1 && std::fabs(ndc.y) < 1;
}

class GuideWindow : public WindowTest {
protected:
    std::unique_ptr<World> OpenLevel(int level) {
        WindowOptions options;
        options.sound = false;
        auto w = OpenWindowed(kContent, options);
        if (!Windowed(*w)) return w;
        w->Settings().SetInt("SelectedLevel", level);
        w->LoadSceneNow(4);
        Frames(*w, 2);
        w->FindPath("Canvas/Objectives/OK")->GetComponent<Button>()->Click();   // "Let's go"
        Frames(*w, 20);
        return w;
    }

    // The checks every shot must pass; `name` is the screenshot's.
    void ExpectGuided(World& w, const std::string& name) {
        SCOPED_TRACE(name);
        PixelImage img = Shot(w, name);
        ASSERT_EQ(img.width, 1280);
        Minimap* map = w.FindObjectOfType<Minimap>();
        GuideTarget* guide = GuideTarget::instance.Get();
        ASSERT_TRUE(map && guide);
        ASSERT_TRUE(guide->Target()) << "a marker is lit";
        ASSERT_EQ(map->target.Get(), guide->Target().Get()) << "the map shows what the arrow points at";
        Rect square = map->MapRect();

        // The arrow over her (or the car), or the pointer at the screen's edge.
        int arrow = 0;
        Vec2 at;
        if (guide->ArrowShown() && Project(w, guide->arrow->Object().Position(), img.width, img.height, &at))
            arrow = Count(img, static_cast<int>(at.x) - 60, static_cast<int>(at.y) - 40, static_cast<int>(at.x) + 60,
                          static_cast<int>(at.y) + 40, ArrowYellow);
        int pointer = Count(img, 0, 0, img.width, img.height, MarkerPink, &square);
        // Where she already stands in the marker (some levels start in it), its button is the way on.
        Manager& m = *Manager::instance;
        auto* cube = guide->Target()->GetComponent<CheckpointCube>();
        bool standsInIt = m.CurrentTrigger.Get() == guide->Target().Get() && cube && cube->InteractButton->ActiveInHierarchy();
        EXPECT_TRUE(arrow > 80 || pointer > 300 || standsInIt) << "arrow pixels " << arrow << ", pointer pixels " << pointer;

        // The town drawn in the square: floors, roads, pavements, walls, grass.
        EXPECT_GE(ColoursIn(img, square), 8u);
        // The marker's icon where the map puts it (at the edge when outside).
        Vec2 icon = map->IconOffset(guide->Target()->Position(), map->iconRadius);
        int ix = static_cast<int>(square.x + square.width / 2 + icon.x * square.width / 2);
        int iy = img.height - static_cast<int>(square.y + square.height / 2 + icon.y * square.height / 2);
        EXPECT_GE(Count(img, ix - 3, iy - 3, ix + 4, iy + 4, MarkerPink), 30) << "icon at " << ix << ", " << iy;
        // Nowhere else on the map: the icon's colour is its own.
        int pinkOnMap = Count(img, static_cast<int>(square.x), img.height - static_cast<int>(square.y + square.height),
                              static_cast<int>(square.x + square.width), img.height - static_cast<int>(square.y), MarkerPink);
        int nearIcon = Count(img, ix - 14, iy - 14, ix + 15, iy + 15, MarkerPink);
        int litMarkers = 0;
        for (MinimapMarker* m : w.FindObjectsOfType<MinimapMarker>()) litMarkers += m->Visible() && m->icon != "car";
        if (litMarkers <= 1) {
            EXPECT_EQ(pinkOnMap, nearIcon) << "nothing else on the map in the marker's colour";
        }

        // The hint line names the step.
        StepHint* hint = w.FindObjectOfType<StepHint>();
        ASSERT_NE(hint, nullptr);
        EXPECT_GE(hint->hint->text.size(), 8u);
        EXPECT_EQ(hint->hint->text, hint->Current());
    }
};

TEST_F(GuideWindow, EveryLevelAfterLetsGoShowsTheWayToItsFirstMarker) {
    for (int level = 0; level < 10; ++level) {
        auto w = OpenLevel(level);
        ExpectGuided(*w, "guide-level" + std::to_string(level));
    }
}

// Mid-step: she drives to the market, the car park is off the map and off screen.
TEST_F(GuideWindow, DrivingToTheMarketTheArrowRidesOnTheCarAndTheMarkerSitsOnTheMapsEdge) {
    auto w = OpenLevel(0);
    Manager& m = *Manager::instance;
    SceneObject& zone = *w->FindPath("Levels/Level0/CarZone");
    m.MotherControls->SetPosition({zone.Position().x, m.MotherControls->Position().y, zone.Position().z});
    Frames(*w, 4);
    ASSERT_EQ(m.CurrentTrigger.Get(), &zone);
    w->FindPath("Canvas/DriveCar")->GetComponent<Button>()->Click();
    Frames(*w, 150);   // through the dip to black of getting in
    ASSERT_FALSE(m.MotherControls->ActiveSelf()) << "she drives";
    GuideTarget& guide = *GuideTarget::instance;
    EXPECT_EQ(guide.Target()->Path(), "Levels/Level0/Markers/M0");
    EXPECT_TRUE(guide.ArrowShown());
    Vec3 over = guide.arrow->Object().Position(), car = m.CarControls->Position();
    EXPECT_NEAR(over.x, car.x, 0.01);
    EXPECT_NEAR(over.z, car.z, 0.01);
    bool atEdge = false;
    Minimap& map = *w->FindObjectOfType<Minimap>();
    map.IconOffset(guide.Target()->Position(), map.iconRadius, &atEdge);
    EXPECT_TRUE(atEdge);
    EXPECT_EQ(w->FindObjectOfType<StepHint>()->hint->text, "Drive to the market car park");
    ExpectGuided(*w, "guide-level0-driving");
}

// Mid-step in the box level: with a box in her hands the guide goes for its drop place upstairs.
TEST_F(GuideWindow, CarryingABoxTheGuideAndTheHintGoForItsDropPlace) {
    auto w = OpenLevel(2);
    Manager& m = *Manager::instance;
    GuideTarget& guide = *GuideTarget::instance;
    ASSERT_TRUE(guide.Target());
    SceneObject& pick = *guide.Target();
    EXPECT_EQ(pick.Tag(), "_Pick");
    m.MotherControls->SetPosition({pick.Position().x, m.MotherControls->Position().y, pick.Position().z});
    Frames(*w, 4);
    w->FindPath("Canvas/PickBox")->GetComponent<Button>()->Click();
    Frames(*w, 70);
    ASSERT_TRUE(m.Carrying);
    ASSERT_TRUE(guide.Target());
    EXPECT_EQ(guide.Target()->Tag(), "_Drop");
    EXPECT_EQ(guide.Target().Get(), m.BoxesDropedArray.at(m.BoxGrabCount).Get()) << "the place of the box she holds";
    EXPECT_EQ(w->FindObjectOfType<StepHint>()->hint->text, "Carry it to your bedroom (1/3)");
    ExpectGuided(*w, "guide-level2-carrying");
}

// The minimap's town comes from a picture drawn once per map and scale; every change to what the
// square shows must reach the next frame: she moves (the map scrolls), the map zooms, the square
// shrinks, the window is larger. Each moment is compared with the town drawn shape by
// shape, as a window without the picture draws it.
TEST_F(GuideWindow, TheMapsTownPictureShowsWhatTheShapesDrawnLiveShow) {
    struct Moment {
        const char* name;
        std::function<void(World&, Minimap&)> change;
    };
    const std::vector<Moment> moments = {
        {"start", [](World&, Minimap&) {}},
        {"moved", [](World&, Minimap&) {
             SceneObject& mother = *Manager::instance->MotherControls;
             mother.SetPosition(mother.Position() + Vec3{3.3f, 0, 2.1f});
         }},
        {"zoomed", [](World&, Minimap& map) { map.range = 20; }},
        {"smaller", [](World&, Minimap& map) { map.size = 180; }},
    };
    // The square's pixels at each moment, for a window with the picture (`cache`) or without.
    auto squares = [&](int width, int height, bool cache) {
        std::vector<std::vector<unsigned>> out;
        WindowOptions options;
        options.sound = false;
        options.width = width, options.height = height;
        options.cacheMinimap = cache;
        auto w = OpenWindowed(kContent, options);
        if (!Windowed(*w)) return out;
        w->Settings().SetInt("SelectedLevel", 0);
        w->LoadSceneNow(4);
        Frames(*w, 2);
        w->FindPath("Canvas/Objectives/OK")->GetComponent<Button>()->Click();
        Frames(*w, 20);
        Minimap& map = *w->FindObjectOfType<Minimap>();
        for (const Moment& m : moments) {
            m.change(*w, map);
            Frames(*w, 2);
            PixelImage img = Shot(*w, std::string("map-") + m.name + (cache ? "-picture-" : "-live-") + std::to_string(width));
            CanvasScaling s = ScaleCanvas(img.width, img.height);
            Rect r = map.MapRect(s.size);
            std::vector<unsigned> px;
            for (int y = img.height - static_cast<int>((r.y + r.height) * s.scale); y < img.height - static_cast<int>(r.y * s.scale); ++y)
                for (int x = static_cast<int>(r.x * s.scale); x < static_cast<int>((r.x + r.width) * s.scale); ++x) px.push_back(img.At(x, y));
            out.push_back(std::move(px));
        }
        return out;
    };
    // Share of pixels more than 8 levels apart in any channel.
    auto apart = [](const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i)
            for (int shift : {24, 16, 8}) {
                int d = static_cast<int>((a[i] >> shift) & 255) - static_cast<int>((b[i] >> shift) & 255);
                if (std::abs(d) > 8) {
                    ++n;
                    break;
                }
            }
        return a.empty() ? 1.0 : static_cast<double>(n) / a.size();
    };
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{2560, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        auto picture = squares(width, height, true), live = squares(width, height, false);
        ASSERT_EQ(picture.size(), moments.size());
        ASSERT_EQ(live.size(), moments.size());
        for (size_t i = 0; i < moments.size(); ++i) {
            SCOPED_TRACE(moments[i].name);
            ASSERT_EQ(picture[i].size(), live[i].size());
            // The picture's texel lies within an eighth of a pixel of the live drawing's sample:
            // only edges may differ (lines thinner than a pixel show at a slightly other phase).
            EXPECT_LT(apart(picture[i], live[i]), 0.03);
            // Each moment changes the square, so a picture left as it was would be seen.
            if (i > 0 && live[i].size() == live[i - 1].size()) {
                EXPECT_GT(apart(live[i], live[i - 1]), 0.1);
            }
        }
    }
}

}  // namespace
}  // namespace bd::test
