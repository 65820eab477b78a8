// The settings panel as a player uses it, on the real content through the driver: reached from the
// main menu and from the pause panel, every change stored at once under "MusicVolume", "SoundVolume"
// and "Muted", shown on its sliders, and read again at the next start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunDriver.h"

namespace bd::test {
namespace {

namespace fs = std::filesystem;

// Runs the game headless as a whole program, feeding it a text script of button presses and
// expectations and judging the run by its exit code. Each test has its own data folder, created
// before the test and deleted after it. Runs within one test share that folder, so settings saved
// by one start are there for the next.
class SettingsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart, and the test name keeps tests within
        // one process apart.
        dir_ = fs::temp_directory_path() / ("busyday-settings-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run skips TearDown and process ids get reused, so a leftover folder could
        // otherwise supply old settings.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    DriverRun Run(const std::string& scene, const std::string& script) {
        // The stream is a temporary, so the script is flushed and closed at the semicolon, before
        // the game starts reading it. A second call overwrites the first script but leaves the
        // other files in the folder.
        std::ofstream(dir_ / "script.txt") << script;
        return RunBusyday({"--headless", "--data-dir", dir_.string(), "--content",
                           std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content", "--scene", scene, "--driver",
                           (dir_ / "script.txt").string()});
    }
    fs::path dir_;
};

TEST_F(SettingsPanelTest, TheMainMenuPanelStoresEachChangeAndTheNextStartKeepsIt) {
    // Nothing is stored at first, yet the slider shows 100. Three presses down at 10 each give 70.
    // Sound Up at 100 has no effect, so the following Sound Down gives 90; without the upper limit
    // it would end at 100.
    DriverRun first = Run("MainMenu",
                          "frames 3\nexpect setting MusicVolume == null\npress \"Canvas/Settings Button\"\nframes 1\n"
                          "expect field \"Canvas/Settings/Music Slider\" Slider.value == 100\n"
                          "press \"Canvas/Settings/Music Down\"\npress \"Canvas/Settings/Music Down\"\n"
                          "press \"Canvas/Settings/Music Down\"\npress \"Canvas/Settings/Sound Up\"\n"
                          "press \"Canvas/Settings/Sound Down\"\npress \"Canvas/Settings/Mute\"\nframes 1\n"
                          "expect setting MusicVolume == 70\nexpect setting SoundVolume == 90\nexpect setting Muted == 1\n"
                          "expect field \"Canvas/Settings/Music Slider\" Slider.value == 70\n"
                          "expect field \"Canvas/Settings/Music Value\" Text.text == \"70\"\n"
                          "expect field \"Canvas/Settings/Mute/Label\" Text.text == \"Sound: muted\"\n"
                          // a slider dragged to a value is stored as it moves
                          "set \"Canvas/Settings/Sound Slider\" Slider.value 40\nframes 1\nexpect setting SoundVolume == 40\n"
                          "tap Escape\nframes 1\nexpect get Canvas/Settings /activeInHierarchy == false\n"
                          "expect get \"Canvas/Exit Dialog\" /activeInHierarchy == false\n");
    // Stops here on failure, because the second run depends on the values this one stored.
    ASSERT_EQ(first.exitCode, 0) << first.Last();
    // Sound must read 40, the dragged value that replaced 90. Mute was stored as 1, so one press
    // returns it to 0. Escape closes only the innermost panel, leaving Settings open.
    DriverRun second = Run("MainMenu",
                           "frames 2\nexpect setting MusicVolume == 70\npress \"Canvas/Settings Button\"\nframes 1\n"
                           "expect field \"Canvas/Settings/Music Slider\" Slider.value == 70\n"
                           "expect field \"Canvas/Settings/Sound Value\" Text.text == \"40\"\n"
                           "press \"Canvas/Settings/Mute\"\nexpect setting Muted == 0\n"
                           "press \"Canvas/Settings/Controls Button\"\nframes 1\n"
                           "expect get \"Canvas/Settings/Controls\" /activeInHierarchy == true\n"
                           "tap Escape\nframes 1\nexpect get \"Canvas/Settings/Controls\" /activeInHierarchy == false\n"
                           "expect get Canvas/Settings /activeInHierarchy == true\n");
    EXPECT_EQ(second.exitCode, 0) << second.Last();
}

TEST_F(SettingsPanelTest, ThePausePanelOpensItAboveItselfAndTheBackKeyClosesItFirst) {
    // Settings are stored even while timeScale is 0. Each Escape closes one layer: the first
    // leaves Pause active, the second closes it and restores timeScale to 1.
    DriverRun run = Run("GamePlay",
                        "frames 3\npress Canvas/Objectives/OK\nframes 1\npress Canvas/PauseButton\nframes 1\n"
                        "press \"Canvas/Pause/Settings Button\"\nframes 1\npress \"Canvas/Settings/Sound Down\"\n"
                        "expect setting SoundVolume == 90\nexpect state /timeScale == 0\n"
                        "tap Escape\nframes 1\nexpect get Canvas/Settings /activeInHierarchy == false\n"
                        "expect get Canvas/Pause /activeInHierarchy == true\n"
                        "tap Escape\nframes 1\nexpect get Canvas/Pause /activeInHierarchy == false\nexpect state /timeScale == 1\n");
    EXPECT_EQ(run.exitCode, 0) << run.Last();
}

}  // namespace
}  // namespace bd::test
