// The game's own content: it validates, the build list names every scene the scripts load, and a
// player can walk every screen of the build and back. The walks are driver scripts run by the busyday
// program on a fresh data folder; each answer of a `state` command is a scene the player reached.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/UiLayout.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/Button.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string kContent = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";
const std::string kWalks = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/tests/content/walks";

// Catches a dangling reference, an unknown field or a broken template anywhere in the content.
TEST(ContentTest, EverySceneAndTemplateValidates) {
    auto content = JsonContent::Open(kContent);
    std::vector<std::string> problems = content->ValidateAll();
    EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s), the first: " << problems.front();
}

// Catches a scene the scripts load that is missing from the build, or one at the wrong index: the
// splash loads index 2, a level leaves for 3 and restarts 4, the consent screen loads the one after it.
TEST(ContentTest, TheBuildListHoldsEverySceneTheScriptsLoad) {
    auto content = JsonContent::Open(kContent);
    struct Case {
        const char* name;
        int index;   // -1: any index
    };
    const Case cases[] = {
        {"MainMenu", 2},         {"LevelSelection", 3}, {"GamePlay", 4},      {"Player Selection", -1},
        {"PlayerSelection", -1}, {"BikeSelection", -1}, {"TruckSelection", -1}, {"Mode Selection Menu", -1},
        {"GamePlayForest", -1},  {"Train_Mode", -1},    {"HeliCopterMode", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int at = content->SceneIndex(c.name);
        EXPECT_GE(at, 0);
        if (c.index >= 0) {
            EXPECT_EQ(at, c.index);
        }
    }
    EXPECT_EQ(content->SceneName(1), "Splash") << "the consent screen (0) hands over to the splash";
}

struct Walk {
    const char* script;
    std::map<std::string, int> stored;      // settings of an earlier session
    std::vector<std::string> scenes;        // the scenes reached, in order
};

void PrintTo(const Walk& w, std::ostream* os) { *os << w.script; }

class ContentWalkTest : public ::testing::TestWithParam<Walk> {};

// Catches a button wired to the wrong scene or to nothing, a screen without a way back, a loading
// panel with the wrong index, and error lines on the way.
TEST_P(ContentWalkTest, ReachesEveryScreenOnTheWayAndComesBack) {
    const Walk& walk = GetParam();
    fs::path data = fs::temp_directory_path() / ("busyday-content-walk-" + std::to_string(::getpid()) + "-" + walk.script);
    fs::remove_all(data);
    if (!walk.stored.empty()) {
        SettingsStore store((data / "settings.db").string());
        for (const auto& [key, value] : walk.stored) store.SetInt(key, value);
    }
    std::string script = kWalks + "/" + walk.script + ".txt";
    std::string cmd = std::string(BUSYDAY_EXE) + " --headless --data-dir '" + data.string() + "' --content '" + kContent +
                      "' --driver '" + script + "' 2>/dev/null";
    std::vector<json> answers;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[65536];
    while (fgets(buf, sizeof buf, p)) answers.push_back(json::parse(buf));
    int status = pclose(p);
    fs::remove_all(data);

    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << answers.back().dump();
    std::vector<std::string> reached;
    for (const json& a : answers) {
        if (a.contains("ok")) {
            EXPECT_EQ(a["ok"], true) << a.dump();
        }
        if (a.contains("value") && a["value"].is_object() && a["value"].contains("timeScale"))
            reached.push_back(a["value"]["name"].get<std::string>());
    }
    EXPECT_EQ(reached, walk.scenes);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, ContentWalkTest,
    ::testing::Values(
        Walk{"story_way", {},
             {"Consent", "Splash", "MainMenu", "LevelSelection", "Player Selection", "LevelSelection", "GamePlay"}},
        Walk{"outfit_and_menu", {}, {"Consent", "Splash", "MainMenu", "Player Selection", "MainMenu"}},
        Walk{"selection_screens", {},
             {"Consent", "Splash", "MainMenu", "PlayerSelection", "BikeSelection", "PlayerSelection", "MainMenu",
              "TruckSelection", "MainMenu", "TruckSelection", "PlayerSelection", "LevelSelection"}},
        Walk{"ride_modes", {},
             {"Consent", "Splash", "MainMenu", "PlayerSelection", "Mode Selection Menu", "GamePlayForest",
              "Mode Selection Menu", "Train_Mode", "Mode Selection Menu", "Train_Mode", "Mode Selection Menu",
              "HeliCopterMode", "MainMenu", "PlayerSelection", "Mode Selection Menu", "PlayerSelection",
              "Mode Selection Menu", "MainMenu", "Mode Selection Menu", "MainMenu"}},
        Walk{"returning_player", {{"PolicyAgreed", 1}, {"Level1", 1}, {"Level2", 1}, {"Level3", 1}},
             {"Consent", "Splash", "MainMenu", "LevelSelection", "GamePlay"}}),
    [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.script); });

// Catches a screen laid out so that something (an invisible promotion waiting for its picture, a
// panel, another button) lies over a button a player could press, so that in the window a finger on
// it touches something else. The gameplay scene has its own tests.
TEST(ContentTest, EveryPressableButtonTakesTheTouchAtItsCentre) {
    World world;
    auto content = JsonContent::Open(kContent);
    world.SetSceneSource(content);
    LoadAppConfig(world, kContent);
    // The mode levels' lock covers are meant to take the touch: open every level.
    world.Settings().SetInt("TrafficModeAllLevelsUnlocked", 1);
    world.Settings().SetInt("TrainModeAllLevelsUnlocked", 1);
    int gameplay = content->SceneIndex("GamePlay");
    for (int i = 0; i < content->SceneCount(); ++i) {
        if (i == gameplay) continue;
        SCOPED_TRACE(content->SceneName(i));
        world.LoadSceneNow(i);   // the consent screen first: its ad facade stays over every later screen
        for (int f = 0; f < 3; ++f) world.Tick(1 / 60.0f);
        ASSERT_EQ(world.SceneIndex(), i);
        std::vector<UiNode> nodes = LayoutUi(world, kReferenceCanvasSize);
        int pressable = 0;
        for (const UiNode& n : nodes) {
            const Button* b = n.object->GetComponent<Button>();
            if (!b || !CanPress(*b)) continue;
            ++pressable;
            SCOPED_TRACE(n.object->Path());
            Vec2 centre{n.rect.x + n.rect.width / 2, n.rect.y + n.rect.height / 2};
            const UiNode* hit = HitTest(nodes, centre);
            ASSERT_NE(hit, nullptr);
            EXPECT_EQ(ControlAt<Button>(*hit), b) << "the touch goes to " << hit->object->Path();
        }
        if (content->SceneName(i) != "Splash") {   // the splash passes by itself
            EXPECT_GT(pressable, 0) << "a screen without a button has no way on or back";
        }
    }
    EXPECT_TRUE(world.ErrorLines().empty()) << world.ErrorLines().front();
}

}  // namespace
}  // namespace bd
