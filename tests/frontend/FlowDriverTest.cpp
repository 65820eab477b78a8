// The front end as a player goes through it, run by the busyday program's driver on a fixture build:
// splash, main menu, loading panel, level selection, gameplay scene.
#include <gtest/gtest.h>

#include "support/RunDriver.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/SettingsStore.h"

namespace bd {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Catches a broken hand-over anywhere on the way: the splash's delay and index, the main menu's
// panel, the loading bar's target, the unlock keys, the stored pick and the gameplay scene's index.
TEST(FlowDriverTest, FromTheSplashToTheGameplaySceneThroughTheMenusAndLoadingPanels) {
    fs::path dataDir = fs::temp_directory_path() / ("busyday-frontend-flow-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    {
        // The first level was completed in an earlier session.
        SettingsStore store((dataDir / "settings.db").string());
        store.SetInt("Level1", 1);
    }
    std::string content = std::string(BUSYDAY_TEST_FIXTURES) + "/frontend_flow";
    bd::test::DriverRun run = bd::test::RunBusyday(
        {"--headless", "--data-dir", dataDir.string(), "--content", content, "--driver", content + "/splash_to_level.txt"});
    fs::remove_all(dataDir);
    const std::vector<json>& answers = run.answers;
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(run.exitCode, 0) << run.Last();
    for (const json& a : answers) {
        if (a.contains("ok")) {
            EXPECT_EQ(a["ok"], true) << a.dump();
        }
    }
    std::ifstream script(content + "/splash_to_level.txt");
    std::string line;
    size_t commands = 0;
    while (std::getline(script, line))
        if (!line.empty() && line[0] != '#') ++commands;
    EXPECT_EQ(answers.size(), commands) << "every command answered, none skipped";
}

}  // namespace
}  // namespace bd
