// The forest level selection played through the busyday program's driver, as a tool would: a fresh
// install opens every level, picks level 2 and starts the mode.
#include <gtest/gtest.h>

#include "support/RunDriver.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Catches a choice that does not reach the stored key or the hand-over to the gameplay scene.
TEST(ModesDriverTest, PickForestLevelTwoAndStart) {
    const std::string fixtures = std::string(BUSYDAY_TEST_FIXTURES) + "/modes";
    const fs::path data = fs::temp_directory_path() / ("busyday-modes-driver-" + std::to_string(::getpid()));
    fs::remove_all(data);
    bd::test::DriverRun run = bd::test::RunBusyday({"--headless", "--reset", "--data-dir", data.string(), "--content", fixtures,
                                                    "--driver", fixtures + "/pick_forest_level_two.txt"});
    fs::remove_all(data);
    const std::vector<json>& answers = run.answers;
    ASSERT_EQ(run.exitCode, 0) << run.Last();
    ASSERT_GE(answers.size(), 3u);
    // The last three answers: the two readouts, then quit.
    const json& scene = answers[answers.size() - 3];
    const json& freeMode = answers[answers.size() - 2];
    EXPECT_EQ(scene["value"], "Forest Course") << "the chosen level's GameMode is handed over";
    EXPECT_EQ(freeMode["value"], false);
    EXPECT_EQ(answers.back()["ok"], true);
}

}  // namespace
