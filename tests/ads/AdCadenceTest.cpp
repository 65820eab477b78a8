// The ad cadence of the real content as a player meets it, through the driver: the splash at start,
// no ad at the level start within the cap, none on the pause (while the panel is up or after Resume),
// and the level start past the cap shows an interstitial, never a rewarded video.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunDriver.h"

namespace bd::test {
namespace {

namespace fs = std::filesystem;

TEST(AdCadenceTest, OneFullScreenAdInTwoMinutesAndNoneOnThePause) {
    fs::path dir = fs::temp_directory_path() / ("busyday-cadence-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.txt")
        << "online true\nads fill AdMob 1 0.1\nads fill AppLovin 1 0.1\n"
           "frames 2\npress Canvas/Continue\nseconds 3\nexpect state /name == \"MainMenu\"\n"
           "expect ads /showing/format == \"splash\"\nads close\n"
           "press Canvas/Play\nseconds 3\nexpect state /name == \"LevelSelection\"\nexpect ads /showing == null\n"
           "press \"Canvas/Level 1\"\nseconds 3\nexpect state /name == \"GamePlay\"\n"
           "expect ads /showing == null\n"   // the level start, within two minutes of the splash
           "press Canvas/Objectives/OK\nframes 2\npress Canvas/PauseButton\nframes 2\nexpect ads /showing == null\n"
           "press Canvas/Pause/Resume\nseconds 5\nexpect ads /showing == null\n"
           // a long pause (the countdown stands still) that goes past the cap: still none
           "press Canvas/PauseButton\nseconds 120\nexpect ads /showing == null\n"
           "press Canvas/Pause/Resume\nseconds 2\nexpect ads /showing == null\n"
           "press Canvas/PauseButton\nframes 2\nexpect ads /showing == null\npress Canvas/Pause/Resume\nframes 2\n"
           "press Canvas/PauseButton\nframes 2\npress Canvas/Pause/Restart\nseconds 1\n"
           "expect ads /showing/format == \"interstitial\"\n"   // the level start past the cap
           "ads close\npress Canvas/Objectives/OK\nframes 2\npress Canvas/PauseButton\nframes 2\n"
           "press Canvas/Pause/Restart\nseconds 1\nexpect ads /showing == null\n";   // and the next within it
    DriverRun run = RunBusyday({"--headless", "--reset", "--data-dir", dir.string(), "--content",
                                std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content", "--scene", "Consent", "--driver",
                                (dir / "script.txt").string()});
    fs::remove_all(dir);
    EXPECT_EQ(run.exitCode, 0) << run.Last();
}

}  // namespace
}  // namespace bd::test
