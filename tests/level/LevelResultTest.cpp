// The complete panel's results and the level selection's best times, on the real content through
// the driver: the time used as the countdown shows it, "BestTime" + n written only when better, and
// the finished levels marked with it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/SettingsStore.h"
#include "support/RunDriver.h"

namespace bd::test {
namespace {

namespace fs = std::filesystem;

DriverRun RunOnContent(const std::string& name, int storedBest, const std::string& scene, const std::string& script) {
    fs::path dir = fs::temp_directory_path() / ("busyday-results-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (storedBest >= 0) SettingsStore((dir / "settings.db").string()).SetInt("BestTime1", storedBest);
    std::ofstream(dir / "script.txt") << script;
    DriverRun run = RunBusyday({"--headless", "--data-dir", dir.string(), "--content",
                                std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content", "--scene", scene, "--driver",
                                (dir / "script.txt").string()});
    fs::remove_all(dir);
    return run;
}

TEST(LevelResultTest, TheCompletePanelShowsTheTimeAndKeepsTheBestOne) {
    // The first level, completed after 5 s of play and the panel's 2 s: the countdown shows 6 s used.
    const std::string play =
        "frames 3\npress Canvas/Objectives/OK\nseconds 5\ncall GameManager Manager.LevelCompleteMethod\nseconds 3\n"
        "expect get Canvas/Complete /activeInHierarchy == true\n";
    struct Case {
        const char* name;
        int stored;   // -1: none yet
        const char* shown;
        int kept;
    } cases[] = {
        {"first", -1, "Time 0:06   New best time!", 6},
        {"better", 100, "Time 0:06   New best time!", 6},
        {"equal", 6, "Time 0:06   Best 0:06", 6},
        {"worse", 3, "Time 0:06   Best 0:03", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRun run = RunOnContent(c.name, c.stored, "GamePlay",
                                     play + "expect field Canvas/Complete/Result Text.text == \"" + c.shown +
                                         "\"\nexpect setting BestTime1 == " + std::to_string(c.kept) + "\n");
        EXPECT_EQ(run.exitCode, 0) << run.Last();
    }
}

TEST(LevelResultTest, TheLevelSelectionMarksFinishedLevelsWithTheirBestTime) {
    DriverRun run = RunOnContent("selection", 75, "LevelSelection",
                                 "frames 2\nexpect field \"Canvas/Level 1/Best\" Text.text == \"Best 1:15\"\n"
                                 "expect field \"Canvas/Level 2/Best\" Text.text == \"\"\n"
                                 "expect field \"Canvas/Level 10/Best\" Text.text == \"\"\n");
    EXPECT_EQ(run.exitCode, 0) << run.Last();
}

}  // namespace
}  // namespace bd::test
