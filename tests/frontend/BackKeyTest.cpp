// The back key on every screen of the build, as a player meets it: each case starts the real content
// on one scene, brings it into a state and presses Escape; the driver's `expect` lines say which
// scene or panel that reaches. A case fails when the key does nothing, quits where it should ask, or
// reaches two things in one press (a panel closed and opened again).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunDriver.h"

namespace bd::test {
namespace {

namespace fs = std::filesystem;

// One row of the table. The name serves as the gtest parameter name and as part of the temporary
// directory, so it must be unique and hold only letters, digits and underscores.
struct BackCase {
    const char* name;
    const char* scene;    // --scene
    // One driver command per line, each ended by a newline; the text goes to the script file
    // unchanged.
    const char* script;   // state, Escape, expectations
};

// The escaped quotes and the space before the closing one belong to the search text. Log answers
// are dumped back to JSON, where each line is a quoted string, so this matches a whole log entry
// and not part of a longer one.
const char* kQuitLine = "\"Escape button pressed and game is quit \"";

// "Player Selection" and "PlayerSelection" are two different scenes with different back targets,
// so the space matters. Rows that pass through a loading panel wait `seconds 3` before they check
// the scene, because the panel changes it later than the key press. The two rows that use `log`
// get further checks in the test body, picked by their name; renaming one here alone drops those
// checks without a failure.
const BackCase kCases[] = {
    {"MainMenuAsksBeforeQuitting", "MainMenu",
     "frames 3\ntap Escape\nframes 2\n"
     "expect get \"Canvas/Exit Dialog\" /activeInHierarchy == true\nexpect state /name == \"MainMenu\"\n"
     "log\n"},   // no quit line yet: checked below
    {"MainMenuBackOnTheDialogQuits", "MainMenu",
     "frames 3\ntap Escape\nframes 2\nlog\ntap Escape\nframes 2\nlog\n"},
    {"MainMenuNoClosesTheDialog", "MainMenu",
     "frames 3\ntap Escape\nframes 2\npress \"Canvas/Exit Dialog/No\"\nframes 2\n"
     "expect get \"Canvas/Exit Dialog\" /activeInHierarchy == false\n"},
    {"OverAFullScreenAdItClosesTheAdOnly", "Consent",
     "online false\nframes 2\npress Canvas/Continue\nseconds 3\nexpect state /name == \"MainMenu\"\n"
     "expect ads /showing/format == \"splash\"\ntap Escape\nframes 2\nexpect ads /showing == null\n"
     "expect get \"Canvas/Exit Dialog\" /activeInHierarchy == false\n"},
    {"LevelSelectionGoesToTheMainMenu", "LevelSelection",
     "frames 3\ntap Escape\nframes 2\nexpect state /name == \"MainMenu\"\n"},
    {"LoadingPanelSwallowsTheKey", "LevelSelection",
     "frames 3\npress \"Canvas/Level 1\"\nframes 2\ntap Escape\nframes 2\nexpect state /name == \"LevelSelection\"\n"
     "seconds 3\nexpect state /name == \"GamePlay\"\n"},
    {"OutfitShopGoesHomeThroughItsLoadingPanel", "Player Selection",
     "frames 3\ntap Escape\nframes 2\nexpect get \"Canvas/Home Loading\" /activeInHierarchy == true\n"
     "seconds 3\nexpect state /name == \"MainMenu\"\n"},
    {"RiderSelectionGoesToTheLevelSelection", "PlayerSelection",
     "frames 3\ntap Escape\nframes 2\nexpect state /name == \"LevelSelection\"\n"},
    {"BikeSelectionGoesToTheLevelSelection", "BikeSelection",
     "frames 3\ntap Escape\nframes 2\nexpect state /name == \"LevelSelection\"\n"},
    {"TruckSelectionGoesToTheLevelSelection", "TruckSelection",
     "frames 3\ntap Escape\nframes 2\nexpect state /name == \"LevelSelection\"\n"},
    {"ModeSelectionGoesToTheMainMenu", "Mode Selection Menu",
     "frames 3\ntap Escape\nframes 2\nexpect state /name == \"MainMenu\"\n"},
    {"ForestModeGoesToItsMenu", "GamePlayForest",
     "frames 3\ntap Escape\nframes 2\nexpect get \"Canvas/Menu Loading\" /activeInHierarchy == true\n"},
    {"TrainModeGoesToItsMenu", "Train_Mode",
     "frames 3\ntap Escape\nframes 2\nexpect get \"Canvas/Menu Loading\" /activeInHierarchy == true\n"},
    {"HelicopterModeGoesHome", "HeliCopterMode", "frames 3\ntap Escape\nframes 2\nexpect state /name == \"MainMenu\"\n"},
    {"LevelObjectivesStartTheLevel", "GamePlay",
     "frames 3\ntap Escape\nframes 2\nexpect get Canvas/Objectives /activeInHierarchy == false\n"
     "expect state /timeScale == 1\nexpect get Canvas/Pause /activeInHierarchy == false\n"},
    {"LevelPausesAndBackResumes", "GamePlay",
     "frames 3\npress Canvas/Objectives/OK\nframes 2\ntap Escape\nframes 2\n"
     "expect get Canvas/Pause /activeInHierarchy == true\nexpect state /timeScale == 0\n"
     "tap Escape\nframes 2\nexpect get Canvas/Pause /activeInHierarchy == false\nexpect state /timeScale == 1\n"
     "tap Escape\nframes 2\nexpect get Canvas/Pause /activeInHierarchy == true\n"},
    {"LevelHelpPanelCloses", "GamePlay",
     "frames 3\npress Canvas/Objectives/OK\nframes 2\npress Canvas/HelpButton\nframes 2\n"
     "expect get Canvas/Pause2 /activeInHierarchy == true\ntap Escape\nframes 2\n"
     "expect get Canvas/Pause2 /activeInHierarchy == false\nexpect get Canvas/Pause /activeInHierarchy == false\n"
     "expect state /timeScale == 1\n"},
    {"LevelFailedGoesHome", "GamePlay",
     "frames 3\npress Canvas/Objectives/OK\nframes 2\ncall GameManager Manager.LevelFail\nframes 2\n"
     "tap Escape\nframes 2\nexpect get Canvas/Pause /activeInHierarchy == false\n"
     "seconds 3\nexpect state /name == \"MainMenu\"\n"},
};

class BackKeyTest : public testing::TestWithParam<BackCase> {};

// Each row is its own run of the program with its own data directory, so no stored setting passes
// from one case to another. For rows without a `log` command the exit code is the only thing
// checked here, so a failed `expect` has to show up there.
TEST_P(BackKeyTest, ReachesTheScreenOrPanelOfTheTable) {
    const BackCase& c = GetParam();
    // The process id keeps test processes running at the same time apart, and the case name keeps
    // the rows of one process apart.
    fs::path dir = fs::temp_directory_path() / ("busyday-back-" + std::to_string(::getpid()) + "-" + c.name);
    fs::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the program below opens it.
    std::ofstream(dir / "script.txt") << c.script;
    DriverRun run = RunBusyday({"--headless", "--reset", "--data-dir", dir.string(), "--content",
                                std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content", "--scene", c.scene,
                                "--driver", (dir / "script.txt").string()});
    // Removed before the assertion, because a failing ASSERT leaves the function at once and the
    // directory would stay behind.
    fs::remove_all(dir);
    ASSERT_EQ(run.exitCode, 0) << run.Last();
    // The log answers: the main menu asks first, and only a second press on its dialog quits.
    std::string logs;
    // Keeps the answers whose value is an array and puts each on a line of its own. dump() without
    // an indent escapes line breaks inside strings, so the only raw newlines are the ones added
    // here and the first one ends the first log answer.
    for (const auto& a : run.answers)
        if (a.is_object() && a.contains("value") && a["value"].is_array()) logs += a["value"].dump() + "\n";
    // Copied into a std::string so that the comparisons below compare text and not pointers.
    std::string name = c.name;
    if (name == "MainMenuAsksBeforeQuitting") {
        EXPECT_EQ(logs.find(kQuitLine), std::string::npos) << logs;
    }
    if (name == "MainMenuBackOnTheDialogQuits") {
        // With two log answers the text is "[..]\n[..]\n". If the first were "[]", firstLog would
        // be 2: substr(0, 2) is the answer after the first press, and substr(2) holds everything
        // after it.
        size_t firstLog = logs.find('\n');
        // Has to stop the test here, since substr(npos) below would throw.
        ASSERT_NE(firstLog, std::string::npos);
        EXPECT_EQ(logs.substr(0, firstLog).find(kQuitLine), std::string::npos) << "quit on the first press: " << logs;
        EXPECT_NE(logs.substr(firstLog).find(kQuitLine), std::string::npos) << "the dialog's back did not quit: " << logs;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, BackKeyTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BackCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace bd::test
