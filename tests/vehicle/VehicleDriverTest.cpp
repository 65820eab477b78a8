// A car declared in a scene file, driven through the headless driver as the game's tools drive it.
#include <gtest/gtest.h>

#include "support/RunDriver.h"
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Catches scene-file names that do not match the component's fields and methods, and a car that
// trigger zones miss, that passes the wall, or that the hub and the keys cannot drive.
TEST(VehicleDriver, SceneCarDrivesThroughTheGateToTheWallAndBack) {
    std::string road = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/tests/vehicle/road";
    fs::path data = fs::temp_directory_path() / ("busyday-vehicle-" + std::to_string(::getpid()));
    bd::test::DriverRun run = bd::test::RunBusyday(
        {"--headless", "--reset", "--data-dir", data.string(), "--content", road, "--driver", road + "/drive.txt"});
    fs::remove_all(data);
    const std::vector<json>& answers = run.answers;
    ASSERT_EQ(run.exitCode, 0) << run.Last();

    std::vector<json> poses;
    for (const json& a : answers)
        if (a.contains("value") && a["value"].is_object() && a["value"].contains("position")) poses.push_back(a["value"]);
    ASSERT_EQ(poses.size(), 2u);
    // Stopped with its front (2 ahead of the pivot) at the wall's face, z = 40, less the skin.
    EXPECT_NEAR(poses[0]["position"][2].get<double>(), 38.0, 0.05);
    EXPECT_LE(poses[0]["position"][2].get<double>(), 38.0);
    // Up arrow and right arrow: forwards and clockwise, so to the right.
    EXPECT_GT(poses[1]["euler"][1].get<double>(), 10.0);
    EXPECT_LT(poses[1]["euler"][1].get<double>(), 180.0);
    EXPECT_GT(poses[1]["position"][0].get<double>(), poses[0]["position"][0].get<double>() + 0.5);
    EXPECT_EQ(answers.back()["value"], 30.0);   // the front wheels at full lock to the right
}

}  // namespace
