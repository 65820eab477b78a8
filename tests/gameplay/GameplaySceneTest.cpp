// The gameplay scene of the build (content/scenes/GamePlay.json), not a fixture: each story level
// opens with its own content and start point, the markers its task steps light exist, are wired to
// the buttons their steps need and can be reached over the navigation mesh, and level 0 plays to
// the complete panel from a driver script of a player's inputs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "avatar/CheckpointCube.h"
#include "avatar/DriveCube.h"
#include "avatar/Intertact_time.h"
#include "level/LevelHandler.h"
#include "level/Manager.h"
#include "level/TaskTables.h"
#include "platform/engine/Button.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"
#include "platform/nav/NavSystem.h"
#include "platform/physics/Collider.h"
#include "support/RunDriver.h"

namespace bd {
namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(BUSYDAY_TEST_FIXTURES) + "/../../content";
constexpr float kDt = 1.0f / 60;

// The object set's markers, read by field name as the task routine reads them.
std::vector<Ref<SceneObject>> Checkpoints(Component& set) {
    // Looking the field up by name lets one helper serve every level's own set class. A set
    // without the field, or with one that is not a list, gives an empty vector. The kind only says
    // "list", so the cast relies on the elements being Ref<SceneObject>.
    const FieldInfo* f = set.Type().FindField("Level_Checkpoints");
    if (!f || f->kind != FieldKind::List) return {};
    return *static_cast<std::vector<Ref<SceneObject>>*>(f->address(&set));
}

// The first step whose row completes the level; the markers 0 .. step - 1 start the steps before it.
int CompletingStep(const LevelTasks& tasks) {
    // Rows are searched in order, so the earliest completing row wins; -1 means that no row
    // completes the level.
    for (size_t k = 0; k < tasks.rows.size(); ++k)
        for (const TaskAction& a : tasks.rows[k].actions)
            if (a.op == TaskOp::LevelComplete) return static_cast<int>(k);
    return -1;
}

// An action without a field name is passed over before the comparison, so a null name never
// reaches the string's ==.
bool Has(const TaskRow& row, TaskOp op, const std::string& field) {
    for (const TaskAction& a : row.actions)
        if (a.op == op && a.field && field == a.field) return true;
    return false;
}

// A call counts by its method name alone; the object it is sent to is not looked at. An object
// without a Button gives false.
bool CallsManager(SceneObject& buttonObject, const std::string& method) {
    Button* b = buttonObject.GetComponent<Button>();
    if (!b) return false;
    for (const Call& c : b->onClick)
        if (c.method == method) return true;
    return false;
}

// Opens a level in the real scene and finds its objects by path. Open must run before the helpers,
// since they look in the loaded scene and Root() builds its path from level_.
class GameplayScene : public ::testing::Test {
protected:
    void Open(int selected) {
        level_ = selected;
        world.SetSceneSource(JsonContent::Open(kContent));
        // Set before the load, so that the scene's scripts already find the chosen level when they
        // first run.
        world.Settings().SetInt("SelectedLevel", selected);
        world.LoadSceneNow(4);
        world.Tick(kDt);   // the level timer opens the level
        world.Tick(kDt);   // the level's object set registers on its first frame
    }
    int level() const { return level_; }
    SceneObject& Obj(const std::string& path) {
        SceneObject* o = world.FindPath(path);
        // Throwing ends the running test with the missing path in its message, instead of a null
        // dereference further on.
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    SceneObject& Root() { return Obj("Levels/Level" + std::to_string(level())); }
    // The set is recognised by having the field, not by its class, and is null when no component
    // of the level root has it.
    Component* ObjectSet() {
        for (const auto& c : Root().Components())
            if (c->Type().FindField("Level_Checkpoints")) return c.get();
        return nullptr;
    }
    // The marker whose button starts step k: before step 0 one of the level's zones active from the start.
    SceneObject* StarterOf(int k, Component& set) {
        // Marker k - 1 starts step k, so step 3 is started by marker 2. A list that is too short
        // makes at() throw.
        if (k > 0) return Checkpoints(set).at(k - 1).Get();
        for (SceneObject* o : Descendants(Root()))
            if (o->ActiveInHierarchy() && o->GetComponent<CheckpointCube>()) return o;
        return nullptr;
    }
    // Depth first, each parent before its children; the object itself is left out.
    static std::vector<SceneObject*> Descendants(SceneObject& o) {
        std::vector<SceneObject*> out;
        for (SceneObject* c : o.Children()) {
            out.push_back(c);
            for (SceneObject* d : Descendants(*c)) out.push_back(d);
        }
        return out;
    }
    // On the baked mesh, a complete path from the level's start point to the spot.
    void ExpectReachable(const SceneObject& spot, const std::string& what) {
        const NavMesh* mesh = NavSystem::Of(world).Mesh();
        // A failing ASSERT here returns from this helper only; the calling test goes on with its
        // next check.
        ASSERT_NE(mesh, nullptr);
        // Her current position stands for the start point, so this must be called before anything
        // moves her.
        Vec3 from = Obj("Mother").Position();
        NavPath path = mesh->FindPath(from, spot.Position());
        EXPECT_EQ(path.status, NavPathStatus::Complete) << what << " " << spot.Path() << " from the start point";
    }

    World world;
    int level_ = 0;
};

class GameplayLevel : public GameplayScene, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { Open(GetParam()); }
};

// The levels with task steps (level 2 has none).
class TaskLevel : public GameplayLevel {};

TEST_P(GameplayLevel, OpensFrozenWithOnlyItsOwnContentAtItsStartPoint) {
    EXPECT_EQ(world.SceneName(), "GamePlay");
    EXPECT_EQ(world.TimeScale(), 0);
    SceneObject& levels = Obj("Levels");
    // Each root's index is compared with the level: with level 3 open, root 3 must be active and
    // the other roots inactive.
    for (size_t i = 0; i < levels.ChildCount(); ++i)
        EXPECT_EQ(levels.GetChild(i).ActiveSelf(), static_cast<int>(i) == level()) << "level root " << i;
    // Spawn points are matched to levels by child order. Only x and z are compared; her height is
    // left out.
    Vec3 start = Obj("Spawnpoints").GetChild(level()).Position(), at = Obj("Mother").Position();
    EXPECT_FLOAT_EQ(at.x, start.x);
    EXPECT_FLOAT_EQ(at.z, start.z);
    LevelHandler& handler = *levels.GetComponent<LevelHandler>();
    EXPECT_GE(handler.currentLevelTime, 60) << "a time limit a person can meet";
    EXPECT_GE(handler.objectives.at(level()).size(), 40u) << "an objective that says what to do";
    EXPECT_EQ(world.ErrorLines(), std::vector<std::string>{});
}

TEST_P(TaskLevel, LightsAMarkerForEveryStepUpToTheCompletionWiredToTheButtonItsStepNeeds) {
    const LevelTasks* tasks = TasksOf(level());
    ASSERT_NE(tasks, nullptr);
    Component* set = ObjectSet();
    ASSERT_NE(set, nullptr);
    const std::vector<Ref<SceneObject>> markers = Checkpoints(*set);
    const int last = CompletingStep(*tasks);
    ASSERT_GT(last, 0);
    // Markers 0 to last - 1 are enough, because step 0 starts from a zone of the level: completion
    // at step 4 needs four markers.
    ASSERT_GE(static_cast<int>(markers.size()), last);
    for (int k = 0; k <= last; ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        SceneObject* starter = StarterOf(k, *set);
        ASSERT_NE(starter, nullptr);
        // Step 0 is left out because StarterOf picks its zone for being active already.
        if (k > 0) {
            EXPECT_FALSE(starter->ActiveSelf()) << "markers are lit by the step before";
        }
        BoxCollider* box = starter->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isTrigger);
        SceneObject* button = starter->GetComponent<CheckpointCube>()->InteractButton.Get();
        ASSERT_NE(button, nullptr);
        const TaskRow& row = tasks->rows.at(k);
        // Boarding runs its step from the drive button; where getting out is a step (levels 0, 3, 8
        // and 9), the marker reached by car after boarding runs it from the exit button.
        auto boarding = [](const TaskRow& r) {
            return Has(r, TaskOp::Deactivate, "GarageCar") || Has(r, TaskOp::Deactivate, "GarageCar1");
        };
        bool boards = boarding(row);
        bool leavingIsAStep = level() == 0 || level() == 3 || level() == 8 || level() == 9;
        // Arrival shows in two ways: the row itself places something at MarketMomSpawn, or, on the
        // four levels above, the row just before it boards. If row 1 of level 3 boards, step 2
        // counts as an arrival.
        bool arrives = Has(row, TaskOp::PlaceAt, "MarketMomSpawn") || (leavingIsAStep && k > 0 && boarding(tasks->rows.at(k - 1)));
        // Boarding is tested first, so a row that matches both cases is held to the drive button.
        if (boards) {
            EXPECT_TRUE(CallsManager(*button, "DriveCar")) << starter->Path() << " shows " << button->Path();
            EXPECT_NE(starter->GetComponent<DriveCube>(), nullptr) << starter->Path();
        } else if (arrives) {
            EXPECT_TRUE(CallsManager(*button, "DriveOutCar")) << starter->Path() << " shows " << button->Path();
        } else {
            // Any other step may run from the task button or the drive button; either call is
            // accepted.
            EXPECT_TRUE(CallsManager(*button, "CheckTaskManager") || CallsManager(*button, "DriveCar"))
                << starter->Path() << " shows " << button->Path();
        }
        ExpectReachable(*starter, "marker");
    }
}

TEST_F(GameplayScene, BoxPlacesOfTheCarryingLevelAreReachableAndDropPlacesWaitForTheirBox) {
    Open(2);
    Manager& manager = *Obj("GameManager").GetComponent<Manager>();
    ASSERT_EQ(manager.BoxesPickedArray.size(), 3u);
    ASSERT_EQ(manager.BoxesDropedArray.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("box " + std::to_string(i));
        SceneObject& pick = *manager.BoxesPickedArray[i];
        SceneObject& drop = *manager.BoxesDropedArray[i];
        EXPECT_EQ(pick.Tag(), "_Pick");
        EXPECT_EQ(drop.Tag(), "_Drop");
        // The index on both places must equal their position in the manager's arrays, which ties
        // pick-up i to drop i.
        EXPECT_EQ(pick.GetComponent<Intertact_time>()->index, i);
        EXPECT_EQ(drop.GetComponent<Intertact_time>()->index, i);
        EXPECT_TRUE(pick.ActiveInHierarchy());
        EXPECT_FALSE(drop.ActiveSelf());
        ASSERT_GE(drop.ChildCount(), 2u);
        EXPECT_FALSE(drop.GetChild(0).ActiveSelf()) << "the box stands there only once put down";
        ExpectReachable(pick, "pick-up place");
        ExpectReachable(drop, "drop place");
    }
}

// Test names may hold only letters, digits and underscores, so the level is joined on without a
// space.
std::string LevelName(const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); }
// Range leaves out its end, so this runs levels 0 to 9.
INSTANTIATE_TEST_SUITE_P(EveryStoryLevel, GameplayLevel, ::testing::Range(0, 10), LevelName);
// Level 2 is left out because TaskLevel's test requires a task table.
INSTANTIATE_TEST_SUITE_P(StoryLevelsWithSteps, TaskLevel, ::testing::Values(0, 1, 3, 4, 5, 6, 7, 8, 9), LevelName);

// Plays in a separate process, so the settings file is the only state shared with this test: the
// level choice goes in through it and the result is read back from it.
TEST(GameplayDriver, Level0PlayedWithTheStickAndTheButtonsReachesTheCompletePanel) {
    // The process id keeps test runs going on at the same time out of each other's data; the
    // removal below clears what an earlier process with the same id may have left.
    const fs::path data = fs::temp_directory_path() / ("busyday-gameplay-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string db = (data / "settings.db").string();
    {
        // The inner block destroys this store before the game starts, so the two do not hold the
        // same file open together.
        SettingsStore store(db);
        store.SetInt("SelectedLevel", 0);
        store.EndFrame();
    }
    const std::string script = std::string(BUSYDAY_TEST_FIXTURES) + "/gameplay/play_level0.txt";
    test::DriverRun run = test::RunBusyday({"--headless", "--scene", "4", "--data-dir",
                                            data.string(), "--content", kContent, "--driver", script});
    // Must stop the test here, since back() on an empty list is undefined.
    ASSERT_FALSE(run.answers.empty());
    EXPECT_EQ(run.exitCode, 0) << run.Last();
    EXPECT_EQ(run.answers.back()["ok"], true) << run.answers.back().dump();
    // A new store opened after the run reads what the game left on disk, not values kept in this
    // process.
    SettingsStore store(db);
    EXPECT_EQ(store.GetInt("Level1"), 1);
    fs::remove_all(data);
}

}  // namespace
}  // namespace bd
