// The gameplay scene's way-finding content: every task marker's trigger covers the glowing disc it
// draws, so her button stays anywhere on it; the shared task button says the step's own words; every
// step of every level has a hint; and the guide arrow points at what the step needs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "avatar/ButtonLabel.h"
#include "avatar/CheckpointCube.h"
#include "level/GuideTarget.h"
#include "level/LevelHandler.h"
#include "level/Manager.h"
#include "level/StepHint.h"
#include "level/TaskTables.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/Text.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "support/RunDriver.h"

namespace bd {
namespace {

const std::string kContent = std::string(BUSYDAY_TEST_FIXTURES) + "/../../content";
constexpr float kDt = 1.0f / 60;

std::vector<SceneObject*> Below(SceneObject& o) {
    std::vector<SceneObject*> out{&o};
    for (SceneObject* c : o.Children())
        for (SceneObject* d : Below(*c)) out.push_back(d);
    return out;
}

// The disc a marker draws: a flat cylinder child.
SceneObject* DiscOf(SceneObject& marker) {
    for (SceneObject* c : marker.Children())
        if (auto* r = c->GetComponent<MeshRenderer>(); r && r->Kind() == MeshKind::Cylinder && c->LossyScale().y < 0.1f) return c;
    return nullptr;
}

// Points round the disc's rim and its centre, in world space (the cylinder mesh is 1 across).
std::vector<Vec3> Rim(const SceneObject& disc) {
    std::vector<Vec3> out{disc.Position()};
    for (int i = 0; i < 32; ++i) {
        float a = 6.2831853f * i / 32;
        out.push_back(disc.TransformPoint({0.5f * std::cos(a), 0, 0.5f * std::sin(a)}));
    }
    return out;
}

// How far (metres, flat) a world point lies outside the box's footprint; 0 inside. The disc must also
// lie within the box's height, or a person standing on it would not reach into the trigger.
float OutsideBox(const BoxCollider& box, Vec3 p, bool* withinHeight) {
    const SceneObject& o = box.Object();
    Vec3 l = o.InverseTransformPoint(p) - box.center;
    Vec3 s = o.LossyScale();
    Vec3 half{box.size.x / 2, box.size.y / 2, box.size.z / 2};
    *withinHeight = std::fabs(l.y) <= half.y;
    float dx = std::max(0.0f, std::fabs(l.x) - half.x) * std::fabs(s.x), dz = std::max(0.0f, std::fabs(l.z) - half.z) * std::fabs(s.z);
    return std::hypot(dx, dz);
}

class WayFinding : public ::testing::Test {
protected:
    void Open(int level) {
        world.SetSceneSource(JsonContent::Open(kContent));
        world.Settings().SetInt("SelectedLevel", level);
        world.LoadSceneNow(4);
        world.Tick(kDt);
        world.Tick(kDt);
    }
    SceneObject& Obj(const std::string& path) {
        SceneObject* o = world.FindPath(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    std::vector<SceneObject*> Markers() {
        std::vector<SceneObject*> out;
        for (SceneObject* o : Below(Obj("Levels")))
            if (o->GetComponent<CheckpointCube>()) out.push_back(o);
        return out;
    }
    World world;
};

TEST_F(WayFinding, EveryMarkersTriggerCoversTheWholeDiscItDraws) {
    Open(0);
    auto markers = Markers();
    ASSERT_GE(markers.size(), 30u);
    for (SceneObject* m : markers) {
        SCOPED_TRACE(m->Path());
        BoxCollider* box = m->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        SceneObject* disc = DiscOf(*m);
        ASSERT_NE(disc, nullptr) << "a marker shows where to stand";
        for (Vec3 p : Rim(*disc)) {
            bool withinHeight = false;
            EXPECT_LE(OutsideBox(*box, p, &withinHeight), 0.0f) << "rim point " << p.x << ", " << p.z;
            EXPECT_TRUE(withinHeight) << "the disc at height " << p.y;
        }
    }
}

// The fault the check above guards against, played for every marker: she steps onto its disc just
// inside the rim, from outside, and the button shows.
TEST_F(WayFinding, SteppingOntoTheRimOfAnyMarkerShowsItsButton) {
    for (int level = 0; level < 10; ++level) {
        Open(level);
        Manager& manager = *Manager::instance;
        manager.ObjectivesOk();
        world.Tick(kDt);
        SceneObject& mother = *manager.MotherControls;
        const float floorY = mother.Position().y;
        for (SceneObject* marker : Below(Obj("Levels/Level" + std::to_string(level)))) {
            auto* cube = marker->GetComponent<CheckpointCube>();
            if (!cube) continue;
            SCOPED_TRACE(marker->Path());
            marker->SetActive(true);
            SceneObject* disc = DiscOf(*marker);
            ASSERT_NE(disc, nullptr);
            std::vector<Vec3> rim = Rim(*disc);
            for (size_t i = 1; i < rim.size(); i += 4) {
                mother.SetPosition({marker->Position().x + 40, floorY, marker->Position().z + 40});
                for (int f = 0; f < 3; ++f) world.Tick(kDt);
                Vec3 c = disc->Position(), p = c + (rim[i] - c) * 0.97f;
                mother.SetPosition({p.x, floorY, p.z});
                for (int f = 0; f < 3; ++f) world.Tick(kDt);
                EXPECT_EQ(manager.CurrentTrigger.Get(), marker) << "at " << p.x << ", " << p.z;
                EXPECT_TRUE(cube->InteractButton->ActiveSelf()) << "at " << p.x << ", " << p.z;
            }
            marker->SetActive(false);
        }
    }
}

TEST_F(WayFinding, TaskButtonsSayWhatTheStepDoes) {
    Open(0);
    for (SceneObject* m : Markers()) {
        SCOPED_TRACE(m->Path());
        SceneObject* button = m->GetComponent<CheckpointCube>()->InteractButton.Get();
        ASSERT_NE(button, nullptr);
        Text* text = button->GetComponentInChildren<Text>(true);
        ASSERT_NE(text, nullptr);
        EXPECT_NE(text->text, "Do it!");
        if (button->Path() == "Canvas/TaskButton") {
            ButtonLabel* label = m->GetComponent<ButtonLabel>();
            ASSERT_NE(label, nullptr) << "a marker on the shared button names its step";
            EXPECT_GE(label->label.size(), 5u);
            EXPECT_LE(label->label.size(), 16u) << "fits the button";
        } else {
            EXPECT_GE(text->text.size(), 5u) << button->Path();
        }
    }
}

TEST_F(WayFinding, EveryStepOfEveryLevelHasAHintAndTheCountdownStartsAtTheLimit) {
    for (int level = 0; level < 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Open(level);
        StepHint* hint = world.FindObjectOfType<StepHint>();
        ASSERT_NE(hint, nullptr);
        ASSERT_EQ(hint->levels.size(), 10u);
        const StepHints& h = hint->levels[level];
        if (const LevelTasks* tasks = TasksOf(level)) {
            size_t completing = 0;
            for (size_t k = 0; k < tasks->rows.size() && !completing; ++k)
                for (const TaskAction& a : tasks->rows[k].actions)
                    if (a.op == TaskOp::LevelComplete) completing = k + 1;
            EXPECT_GE(h.steps.size(), completing);
        } else {
            EXPECT_NE(h.pick.find("{n}/{total}"), std::string::npos);
            EXPECT_NE(h.drop.find("{n}/{total}"), std::string::npos);
        }
        for (const std::string& s : h.steps) EXPECT_FALSE(s.empty());
        // The hint line shows the first step; the countdown shows the whole limit before its first tick.
        EXPECT_EQ(hint->hint->text, h.steps.empty() ? "Pick up a box in the garage (1/3)" : h.steps[0]);
        LevelHandler& handler = *LevelHandler::instance;
        EXPECT_EQ(handler.timebar->text, handler.FormatSeconds(static_cast<float>(handler.levelTimings.at(level))));
        EXPECT_NE(handler.timebar->text, "00:00");
    }
}

// Headless, the driver's `minimap` query reads the same model the window draws.
TEST(WayFindingDriver, TheMinimapQueryGivesTheTargetAndThePlayerOnTheMap) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("busyday-minimap-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "minimap.txt";
    std::ofstream(script) << "setting SelectedLevel 2\nscene GamePlay\nframes 3\npress \"Canvas/Objectives/OK\"\nframes 5\n"
                             "minimap\n";
    test::DriverRun run = test::RunBusyday({"--headless", "--data-dir", dir.string(), "--content", kContent, "--driver", script.string()});
    fs::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.Last();
    const nlohmann::json& v = run.answers.back()["value"];
    ASSERT_TRUE(v.is_object()) << run.Last();
    EXPECT_GT(v["shapes"].get<int>(), 100) << "the town's footprints";
    EXPECT_EQ(v["player"]["path"], "Mother");
    // The box level: the guide goes for a pick-up place, drawn where its offset puts it.
    const std::string target = v["target"]["path"];
    EXPECT_EQ(target.rfind("Levels/Level2/Boxes/Pick", 0), 0u) << target;
    const auto& rect = v["rect"];
    float half = rect[2].get<float>() / 2;
    if (!v["target"]["atEdge"].get<bool>()) {
        EXPECT_NEAR(v["target"]["icon"][0].get<float>(), rect[0].get<float>() + half + v["target"]["offset"][0].get<float>() * half, 0.01);
        EXPECT_NEAR(v["target"]["icon"][1].get<float>(), rect[1].get<float>() + half + v["target"]["offset"][1].get<float>() * half, 0.01);
    }
    EXPECT_NEAR(v["player"]["icon"][0].get<float>(), rect[0].get<float>() + half, 0.01) << "the map is centred on her";
}

}  // namespace
}  // namespace bd
