// A story level played through the headless driver, as a player's tools play it: the busyday
// program on the level fixture, with "SelectedLevel" stored beforehand as the level selection does.
#include <gtest/gtest.h>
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
    const std::string cmd = std::string(BUSYDAY_EXE) + " --headless --scene 4 --data-dir '" + data.string() +
                            "' --content '" + fixtures + "/level' --driver '" + fixtures + "/level/play_level1.txt' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    std::vector<json> answers;
    char buf[65536];
    while (fgets(buf, sizeof buf, p)) answers.push_back(json::parse(buf));
    const int status = pclose(p);
    ASSERT_FALSE(answers.empty());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << answers.back().dump();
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
