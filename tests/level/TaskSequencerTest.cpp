// Every level's task steps, played from k = 0 to the last row on the fixture gameplay scene: where
// the mother is put, the animation and its wait, the objects switched, the members sent to the car,
// the complete sequence, the next marker lit and the step counter.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "LevelFixture.h"
#include "avatar/EnemyAI.h"
#include "avatar/HusbandIntoCar.h"
#include "level/Level10_script.h"
#include "level/Level5_script.h"
#include "level/level7newscript.h"
#include "platform/engine/SettingsStore.h"
#include "platform/fade/ScreenFade.h"
#include "platform/minimap/MinimapMarker.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"

namespace bd::test {
namespace {

// One row as a player sees it. Paths are below the level's root.
struct Step {
    const char* placedOn = nullptr;      // the mother takes its x, z, heading and roll
    const char* anim = nullptr;
    float wait = 0;                      // the actions come this long after the press
    std::vector<const char*> on, off;    // objects the actions switch
    std::vector<const char*> sent;       // members sent to the car
    bool completes = false;
    bool hidesCarUI = false;
    std::optional<bool> carrying;
    bool nextIsLast = false;
    float fadeIn = 0;                    // the screen darkens over this many seconds

    Step& At(const char* spot) { placedOn = spot; return *this; }
    Step& Plays(const char* a, float w = 0) { anim = a; wait = w; return *this; }
    Step& On(std::vector<const char*> p) { on = std::move(p); return *this; }
    Step& Off(std::vector<const char*> p) { off = std::move(p); return *this; }
    Step& Sends(std::vector<const char*> p) { sent = std::move(p); return *this; }
    Step& Completes() { completes = true; return *this; }
    Step& HidesCarUI() { hidesCarUI = true; return *this; }
    Step& Carries(bool c) { carrying = c; return *this; }
    Step& SetsNextIsLast() { nextIsLast = true; return *this; }
    Step& FadesIn(float seconds) { fadeIn = seconds; return *this; }
};

struct LevelCase {
    int level;
    const char* firstTrigger;   // what starts step 0
    int markers;                // the length of Level_Checkpoints
    std::vector<Step> steps;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }

// Levels 0 and 8 sit down at the shelves (and complete there); level 3 grabs the items.
std::vector<Step> MarketRun(bool grabs) {
    return {
        Step().Off({"GarageCar"}),
        Step().At("MarketMomSpawn").On({"MarketCar"}),
        grabs ? Step().At("Markers/M1").Plays("GrabItem", 1).On({"TaskObjects/T1"})
              : Step().At("Markers/M1").Plays("sit chair", 0.1f).Completes(),
        Step().At("Markers/M2").Plays("DropItem", 1).Off({"TaskObjects/T1"}).On({"DummyFood1"}),
        grabs ? Step().At("Markers/M3").Plays("GrabItem", 1).On({"TaskObjects/T3"})
              : Step().At("Markers/M3").Plays("sit chair", 0.1f).Completes(),
        Step().At("Markers/M4").Plays("DropItem", 1).Off({"TaskObjects/T3"}).On({"DummyFood2"}),
        Step().At("Markers/M5").On({"PlayerCart"}).Off({"DummyCart"}).Carries(true),
        Step().Carries(false).Off({"PlayerCart", "MarketCar"}).SetsNextIsLast(),
        Step().Completes(),
    };
}

std::vector<Step> SchoolRun() {
    return {
        Step().At("VF_checkpoint").Plays("GrabItem", 1).Off({"Bags"}).On({"BagInHand"}),
        Step().At("Markers/M0").Plays("BagsAnim", 1).Off({"BagInHand"}),
        Step().Plays("LetsGo", 1).Sends({"Girl_Ready", "Boy_Ready"}),
        Step().Off({"GarageCar"}),
        Step().On({"KidsToSchool"}),
        Step().HidesCarUI().Completes(),
    };
}

const LevelCase kLevels[] = {
    {0, "CarZone", 8, MarketRun(false)},
    {1, "CarZone", 2, {
        Step().Off({"GarageCar1"}),
        Step().Sends({"Husband", "boy"}).HidesCarUI().FadesIn(4),
        Step().HidesCarUI().Completes(),
    }},
    {3, "CarZone", 8, MarketRun(true)},
    {4, "StartMarker", 5, SchoolRun()},
    {5, "StartMarker", 5, SchoolRun()},
    {6, "StartMarker", 3, {
        Step().Plays("LetsGo", 1).Sends({"Girl_Ready"}),
        Step().Off({"GarageCar"}),
        Step().On({"KidsToSchool"}),
        Step().HidesCarUI().Completes(),
    }},
    {7, "CarZone", 2, {
        Step().Off({"GarageCar1"}),
        Step().Sends({"girls", "boy"}).HidesCarUI(),
        Step().HidesCarUI().Completes(),
    }},
    {8, "CarZone", 8, MarketRun(false)},
    {9, "StartMarker", 5, {
        Step().At("VF_checkpoint").Plays("Wakeup"),
        Step().At("Markers/M0").Plays("LetsGo", 1).Off({"Husband_sit"}).On({"Husband_Ready"}),
        Step().Off({"Husband_Ready", "GarageCar"}),
        Step().Completes(),
        Step().Off({"Husband_Ready", "GarageCar"}),
        Step().Completes(),
    }},
};

bool Sent(const SceneObject& m) {
    return m.GetComponent<EnemyAI>()->Enabled() && m.GetComponent<NavMeshAgent>()->Enabled() &&
           m.GetComponent<HusbandIntoCar>()->Enabled() && m.GetComponent<BoxCollider>()->isTrigger;
}

class TaskTableTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(TaskTableTest, EveryStepDoesItsRowThenLightsTheNextMarker) {
    const LevelCase& c = GetParam();
    LevelWorld lw;
    lw.Play(c.level);
    Manager& m = lw.manager();
    SceneObject& mother = lw.Obj("Mother");
    const std::string key = "Level" + std::to_string(c.level + 1);
    bool nextIsLast = false;

    for (size_t k = 0; k < c.steps.size(); ++k) {
        const Step& s = c.steps[k];
        SCOPED_TRACE("step " + std::to_string(k));
        lw.world.SetTimeScale(1);   // a completed step froze the game; the later rows still have to run
        lw.world.Settings().DeleteKey(key);
        const std::string trigger = k == 0 ? c.firstTrigger : "Markers/M" + std::to_string(k - 1);
        ASSERT_TRUE(lw.Active(lw.Level(trigger))) << trigger << " is not lit";
        std::map<std::string, bool> before;
        for (auto* p : s.on) before[p] = lw.Active(lw.Level(p));
        for (auto* p : s.off) before[p] = lw.Active(lw.Level(p));
        const Vec3 from = mother.Position();
        const std::string animBefore = m.PlayerAnim->state;
        m.CarUI->SetActive(true);

        lw.Press(lw.Level(trigger));
        EXPECT_FALSE(lw.Obj(lw.Level(trigger)).GetComponent<BoxCollider>()->Enabled());
        EXPECT_FALSE(lw.Obj(lw.Level(trigger)).GetComponent<MinimapMarker>()->active);
        lw.Frames(1);
        EXPECT_FALSE(lw.Active(lw.Level(trigger)));

        if (s.placedOn) {
            const SceneObject& spot = lw.Obj(lw.Level(s.placedOn));
            EXPECT_NEAR(mother.Position().x, spot.Position().x, 1e-4);
            EXPECT_NEAR(mother.Position().y, from.y, 1e-4);   // she keeps her own height
            EXPECT_NEAR(mother.Position().z, spot.Position().z, 1e-4);
            const Vec3 e = mother.EulerAngles(), se = spot.EulerAngles();
            EXPECT_NEAR(e.x, 0, 1e-2);
            EXPECT_NEAR(e.y, se.y, 1e-2);
            EXPECT_NEAR(std::fmod(e.z + 180, 360), std::fmod(se.z + 180, 360), 1e-2);
        } else {
            EXPECT_EQ(mother.Position(), from);
        }
        EXPECT_EQ(m.PlayerAnim->state, s.anim ? s.anim : animBefore);

        if (s.wait > 0) {
            lw.Seconds(s.wait - 2 * kDt);
            for (auto& [p, was] : before) EXPECT_EQ(lw.Active(lw.Level(p)), was) << p << " switched before the wait ended";
            EXPECT_EQ(m.TaskCounter, static_cast<int>(k));
            lw.Seconds(3 * kDt);
        }
        for (auto* p : s.on) EXPECT_TRUE(lw.Active(lw.Level(p))) << p;
        for (auto* p : s.off) EXPECT_FALSE(lw.Active(lw.Level(p))) << p;
        for (auto* p : s.sent) EXPECT_TRUE(Sent(lw.Obj(lw.Level(p)))) << p;
        EXPECT_EQ(lw.HasSetting(key), s.completes);
        EXPECT_EQ(m.CarUI->ActiveSelf(), !(s.hidesCarUI || s.completes));
        if (s.carrying) {
            EXPECT_EQ(m.Carrying, *s.carrying);
        }
        nextIsLast = nextIsLast || s.nextIsLast;   // once set it stays
        EXPECT_EQ(m.NextisLast, nextIsLast);
        if (s.completes) {
            lw.Seconds(2.05f);
            EXPECT_TRUE(lw.Active("Canvas/Complete"));
            EXPECT_EQ(lw.world.TimeScale(), 0);
            lw.Obj("Canvas/Complete").SetActive(false);
            lw.world.SetTimeScale(1);
        }
        if (s.fadeIn > 0) {
            ScreenFade& fade = *lw.world.FindPath("Fade")->GetComponent<ScreenFade>();
            lw.Seconds(s.fadeIn / 2);
            EXPECT_NEAR(fade.alpha, 0.5f, 0.05f);
        }

        const bool lights = static_cast<int>(k) < c.markers;
        EXPECT_EQ(m.TaskCounter, static_cast<int>(lights ? k + 1 : k));
        if (lights) {
            EXPECT_TRUE(lw.Active(lw.Level("Markers/M" + std::to_string(k))));
        }
        lw.Frames(2);
    }
    // Members sent to the car stand far from the mother, so nobody boarded and no error was written.
    EXPECT_TRUE(lw.world.ErrorLines().empty()) << lw.world.ErrorLines().front();
}

INSTANTIATE_TEST_SUITE_P(Levels, TaskTableTest, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// ---------------------------------------------------------------- the edges of the sequence

TEST(TaskSequence, Level2MarkerGoesOutAndNothingElseChanges) {
    LevelWorld lw;
    lw.Play(2);
    lw.Press(lw.Level("Marker"));
    lw.Frames(3);
    EXPECT_FALSE(lw.Active(lw.Level("Marker")));
    EXPECT_EQ(lw.manager().TaskCounter, 0);
    EXPECT_EQ(lw.manager().PlayerAnim->state, "Idle");
    EXPECT_TRUE(lw.world.ErrorLines().empty());
}

TEST(TaskSequence, AShortMarkerListStopsTheCounterAndALaterCarButtonRunsTheStepAgain) {
    LevelWorld lw;
    lw.Play(9);
    Manager& m = lw.manager();
    Level10_script::instance->Level_Checkpoints.resize(1);   // only M0 is listed
    lw.Press(lw.Level("StartMarker"));
    lw.Frames(2);
    ASSERT_EQ(m.TaskCounter, 1);
    lw.Press(lw.Level("Markers/M0"));   // step 1 runs, but there is no marker 1 to light
    lw.Seconds(1.1f);
    EXPECT_EQ(m.TaskCounter, 1);
    EXPECT_TRUE(lw.Active(lw.Level("Husband_Ready")));
    EXPECT_FALSE(lw.Active(lw.Level("Markers/M1")));

    // The drive button runs the same step again from the marker the mother last stood in.
    m.PlayerAnim->Play("Idle");
    m.DriveCar();
    lw.Frames(2);
    EXPECT_EQ(m.PlayerAnim->state, "LetsGo");
    EXPECT_EQ(m.TaskCounter, 1);
    EXPECT_FALSE(lw.Active(lw.Level("GarageCar")));   // level 9's own boarding rule
}

TEST(TaskSequence, AnEmptyMarkerElementLightsNothing) {
    LevelWorld lw;
    lw.Play(6);
    level7newscript::instance->Level_Checkpoints.at(0) = nullptr;
    lw.Press(lw.Level("StartMarker"));
    lw.Seconds(1.1f);
    EXPECT_EQ(lw.manager().TaskCounter, 0);
    EXPECT_FALSE(lw.Active(lw.Level("Markers/M0")));
    EXPECT_TRUE(Sent(lw.Obj(lw.Level("Girl_Ready"))));   // the row itself still ran
}

TEST(TaskSequence, ASecondPressDuringTheWaitRunsTheSameStepAgain) {
    LevelWorld lw;
    lw.Play(4);
    Manager& m = lw.manager();
    lw.Press(lw.Level("StartMarker"));
    lw.Seconds(0.5f);
    m.PlayerAnim->Play("Idle");
    lw.Press(lw.Level("StartMarker"));   // the marker is gone, but the pressed routine does not care
    lw.Frames(1);
    EXPECT_EQ(m.PlayerAnim->state, "GrabItem");
    lw.Seconds(1.1f);
    // Both ran step 0 and each lit the marker at the counter it read: M0, then M1.
    EXPECT_EQ(m.TaskCounter, 2);
    EXPECT_TRUE(lw.Active(lw.Level("Markers/M1")));
}

TEST(TaskSequence, ALevelWhoseObjectSetNeverRegisteredEndsThePressWithAnErrorLine) {
    LevelWorld lw;
    lw.Play(4);
    Level5_script::instance = nullptr;   // as if the level's root had never been active
    lw.Press(lw.Level("StartMarker"));
    lw.Frames(2);
    EXPECT_FALSE(lw.Active(lw.Level("StartMarker")));
    EXPECT_EQ(lw.manager().TaskCounter, 0);
    ASSERT_EQ(lw.world.ErrorLines().size(), 1u);
    EXPECT_NE(lw.world.ErrorLines()[0].find("object set of level 4"), std::string::npos) << lw.world.ErrorLines()[0];
}

TEST(TaskSequence, AMarkerWithoutAMinimapIconIsUsedAllTheSame) {
    LevelWorld lw;
    lw.Play(7);
    SceneObject& zone = lw.Obj(lw.Level("CarZone"));
    lw.world.Destroy(*zone.GetComponent<MinimapMarker>());
    lw.Frames(1);
    lw.Press(lw.Level("CarZone"));
    lw.Frames(2);
    EXPECT_EQ(lw.manager().TaskCounter, 1);
    EXPECT_TRUE(lw.world.ErrorLines().empty());
}

}  // namespace
}  // namespace bd::test
