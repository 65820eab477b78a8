// A story level played through the headless driver, as a player's tools play it: the busyday
// program on the level fixture, with "SelectedLevel" stored beforehand as the level selection does.
#include <gtest/gtest.h>

#include "support/RunDriver.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/SettingsStore.h"

namespace bd {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

TEST(LevelDriver, Level1FromTheFrozenStartThroughTwoMarkersToTheCompletePanel) {
    const fs::path data = fs::temp_directory_path() / ("busyday-level-driver-" + std::to_string(::getpid()));
    fs::remove_all(data);
    const std::string db = (data / "settings.db").string();
    {
        SettingsStore store(db);
        store.SetInt("SelectedLevel", 1);
        store.EndFrame();
    }
    const std::string fixtures = BUSYDAY_TEST_FIXTURES;
    bd::test::DriverRun run = bd::test::RunBusyday({"--headless", "--scene", "4", "--data-dir", data.string(), "--content",
                                                    fixtures + "/level", "--driver", fixtures + "/level/play_level1.txt"});
    const std::vector<json>& answers = run.answers;
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(run.exitCode, 0) << run.Last();
    EXPECT_EQ(answers.back()["ok"], true) << answers.back().dump();

    // What the level left in the store for the level selection.
    SettingsStore store(db);
    EXPECT_EQ(store.GetInt("Level2"), 1);
    EXPECT_FALSE(store.HasKey("Level"));
    EXPECT_EQ(store.GetInt("SelectedLevel"), 1);
    fs::remove_all(data);
}

}  // namespace
}  // namespace bd
