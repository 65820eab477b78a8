// What a player sees in the real gameplay scene, in a window: the mother in the garage under its
// roof, the car right after boarding, the house at night. Each view is compared with the same view
// with the one it should show hidden, so the check is about her (or the car), not about colours.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "WindowFixture.h"
#include "avatar/CameraFollowed.h"
#include "platform/engine/Button.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"

namespace bd::test {
namespace {

const std::string kContent = std::string(BUSYDAY_TEST_FIXTURES) + "/../../content";

// The middle of the 1280 x 720 window: where a third-person view keeps what it follows.
constexpr int kX0 = 480, kX1 = 800, kY0 = 300, kY1 = 620;

class CameraView : public WindowTest {
protected:
    std::unique_ptr<World> Level(int selected) {
        auto w = OpenWindowed(kContent);
        if (!Windowed(*w)) return w;
        w->Settings().SetInt("SelectedLevel", selected);
        w->LoadSceneNow(4);
        Frames(*w, 2);
        Press(*w, "Canvas/Objectives/OK");
        Frames(*w, 2);
        return w;
    }
    static void Press(World& w, const std::string& path) {
        SceneObject* o = w.FindPath(path);
        ASSERT_NE(o, nullptr) << path;
        o->GetComponent<Button>()->Click();
    }
    static void Draw(SceneObject& o, bool on) {
        std::function<void(SceneObject&)> walk = [&](SceneObject& x) {
            for (Renderer* r : x.GetComponents<Renderer>()) r->SetEnabled(on);
            for (SceneObject* k : x.Children()) walk(*k);
        };
        walk(o);
    }
    // Share of the middle's pixels that change when `subject` is not drawn: how much of it shows.
    // Within the rectangle x0..x1, y0..y1 (the middle by default).
    double Covers(World& w, SceneObject& subject, const std::string& name, int x0 = kX0, int x1 = kX1, int y0 = kY0,
                  int y1 = kY1) {
        PixelImage with = Shot(w, name);
        Draw(subject, false);
        w.Tick(0);   // draws again without moving anything
        PixelImage without = Shot(w, name + "-without");
        Draw(subject, true);
        size_t changed = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) changed += with.At(x, y) != without.At(x, y);
        return static_cast<double>(changed) / all;
    }
};

// Catches the roof drawn over her while the camera looks down on the garage from above it.
TEST_F(CameraView, InTheGarageTheRoofIsCutAwayAndSheIsInTheMiddle) {
    auto w = Level(0);
    SceneObject& mother = *w->FindPath("Mother");
    mother.SetPosition({15.6f, 0.25f, -8.5f});   // beside the parked car, under the roof
    Frames(*w, 20);
    EXPECT_GT(Covers(*w, mother, "garage-mother"), 0.03);
}

// Catches a wall top left opaque that the camera looks over from the next room: the line to her head
// is clear, but the wall hides her legs and the floor before her (the kitchen seen from over the
// hall wall, behind its doorway's lintel and beside it).
TEST_F(CameraView, AWallTopTheCameraLooksOverDoesNotHideHerLegs) {
    auto w = Level(0);
    SceneObject& mother = *w->FindPath("Mother");
    for (float x : {5.0f, 6.6f}) {
        SCOPED_TRACE(x);
        mother.SetPosition({x, 0.25f, -6.2f});
        mother.SetEulerAngles({0, 0, 0});
        Frames(*w, 40);
        // Her legs fill the bottom of the screen's middle column.
        EXPECT_GT(Covers(*w, *w->FindPath("Mother/LegL"), "kitchen-legs-" + std::to_string(static_cast<int>(x * 10)), 560,
                         720, 600, 720),
                  0.02);
    }
}

// Catches a chase camera that starts where it was left (behind the garage wall) and glides in.
TEST_F(CameraView, RightAfterBoardingInTheGarageTheCarFillsTheMiddle) {
    auto w = Level(0);
    SceneObject& mother = *w->FindPath("Mother");
    SceneObject* zone = w->FindPath("Levels/Level0/CarZone");
    ASSERT_NE(zone, nullptr);
    mother.SetPosition(zone->Position() - Vec3(0, zone->Position().y - 0.25f, 0));
    Frames(*w, 10);
    Press(*w, "Canvas/DriveCar");
    Frames(*w, 1);
    ASSERT_TRUE(w->FindPath("FamilyCar")->ActiveSelf());
    EXPECT_GT(Covers(*w, *w->FindPath("FamilyCar"), "garage-boarded"), 0.15);
}

// Catches a look area that only covers part of the screen (a drag up from its lower part did
// nothing) and a drag that does not undo itself.
TEST_F(CameraView, ALookDragFromAnywhereTurnsTheViewAndTheReverseDragUndoesIt) {
    auto w = Level(0);
    Frames(*w, 5);
    auto* rig = w->FindPath("TPCam")->GetComponent<CameraFollowed>();
    ASSERT_NE(rig, nullptr);
    float start = rig->rotX;
    WindowBackend& window = Window(*w);
    using K = SyntheticEvent::Kind;
    auto drag = [&](float x, float y0, float y1) {
        window.Push({K::MouseDown, x, y0, 1});
        Frames(*w, 2);
        for (int i = 1; i <= 10; ++i) {
            window.Push({K::MouseMove, x, y0 + (y1 - y0) * i / 10, 1});
            Frames(*w, 1);
        }
        window.Push({K::MouseUp, x, y1, 1});
        Frames(*w, 2);
    };
    drag(900, 200, 320);   // down, high on the screen: looks down
    EXPECT_GT(rig->rotX, start + 5);
    drag(900, 660, 540);   // up, low on the screen, by as much: back where it was
    EXPECT_NEAR(rig->rotX, start, 0.5f);
}

// Catches a night interior drawn near-black: walls and floor must read.
TEST_F(CameraView, AtNightTheHouseInsideIsNotDark) {
    auto w = Level(7);
    SceneObject& mother = *w->FindPath("Mother");
    mother.SetPosition({-5.0f, 0.25f, -5.5f});   // the living room
    Frames(*w, 20);
    PixelImage img = Shot(*w, "night-house");
    Vec3 mean = Mean(img, kX0, kY0, kX1, kY1);
    EXPECT_GT((mean.x + mean.y + mean.z) / 3, 45.0f) << mean.x << " " << mean.y << " " << mean.z;
}

}  // namespace
}  // namespace bd::test
