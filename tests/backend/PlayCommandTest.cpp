// The busyday program with a window: `--screenshot`, the driver's `screenshot` and `joystick`
// commands, and what it says when there is no display to play on.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "WindowFixture.h"

namespace bd::test {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    // Stays -1 unless the shell exited normally, so a run ended by a signal does not pass for exit
    // code 0.
    int exitCode = -1;
    std::string out;
};

// Runs the program through the shell. `env` is handed to the env utility, so it may hold both `-u
// NAME` and `NAME=value`, with the -u options first. `args` goes in as written, so callers quote
// their own paths. The timeout turns a hang into a non-zero exit, and 2>&1 puts error messages
// into `out` as well.
ProgramRun Exec(const std::string& args, const std::string& env = "") {
    std::string cmd = "env " + env + " ASAN_OPTIONS=detect_leaks=0 timeout 60 '" + std::string(BUSYDAY_EXE) + "' --reset --content '" + BUSYDAY_TEST_FIXTURES +
                      "/window' " + args + " 2>&1";
    ProgramRun r;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    // Called after the output is read to its end: waiting first could block for good on a child
    // that has filled the pipe. The result is a wait status, not an exit code, hence the macros
    // below.
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class PlayCommand : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The process id keeps test processes running side by side out of each other's data.
        data_ = fs::temp_directory_path() / ("busyday-play-" + std::to_string(::getpid()));
        fs::create_directories(data_);
    }
    void TearDown() override { fs::remove_all(data_); }
    // Ends in a space, so the next option can be appended directly.
    std::string DataDir() { return "--data-dir '" + data_.string() + "' "; }
    fs::path data_;
};

TEST_F(PlayCommand, ScreenshotWritesThePngOfTheSceneAfterItsFrames) {
    for (const char* scene : {"Menu", "Level"}) {
        SCOPED_TRACE(scene);
        fs::path png = ScreenshotDir() / (std::string("cli-") + scene + ".png");
        // A picture left from an earlier run would otherwise satisfy the checks below.
        fs::remove(png);
        ProgramRun r = Exec(DataDir() + "--scene " + scene + " --frames 3 --screenshot '" + png.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.out;
        PixelImage img;
        ASSERT_TRUE(ReadPng(png.string(), &img));
        EXPECT_EQ(img.width, 1280);
        EXPECT_GT(DistinctColours(img), 100u);
    }
}

TEST_F(PlayCommand, TheDriverInAWindowMovesTheStickAndTakesScreenshots) {
    fs::path script = data_ / "script.txt", png = ScreenshotDir() / "cli-driver.png";
    fs::remove(png);
    // Half a second of full stick must bring her to 2.0 on the third coordinate; then the released
    // stick must read as not held. The temporary stream closes at the end of this statement, so
    // the script is complete on disk before the program reads it.
    std::ofstream(script) << "frames 2\njoystick 0 1\nseconds 0.5\nexpect get Mother /position/2 == 2.0\n"
                             "joystick 0 0\nframes 2\nexpect field Canvas/Joystick Joystick.held == false\n"
                             "screenshot "
                          << png.string() << "\n";
    // Without --window a driver run has no window, and `screenshot` fails, as the headless cases
    // below expect.
    ProgramRun r = Exec(DataDir() + "--scene Level --window --driver '" + script.string() + "'");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::exists(png)) << r.out;
}

TEST(PlayCommandHeadless, WindowOnlyCommandsFailWithTheirReason) {
    fs::path dir = fs::temp_directory_path() / ("busyday-headless-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case {
        const char* args;
        const char* script;   // driver script, or empty
        const char* says;
    } cases[] = {
        {"--scene Menu", "screenshot x.png\n", "no window"},
        {"--scene Menu", "joystick 1 0\n", "no on-screen joystick"},
        {"--scene Menu --headless --screenshot x.png", "", "exclude each other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string args = std::string("--data-dir '") + dir.string() + "' " + c.args;
        // The last case has no script: its two options must be refused by themselves.
        if (*c.script) {
            std::ofstream(dir / "s.txt") << c.script;
            args += " --driver '" + (dir / "s.txt").string() + "'";
        }
        ProgramRun r = Exec(args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    fs::remove_all(dir);
}

TEST(PlayCommandHeadless, PlayingWithoutADisplaySaysSoAndPointsToTheHeadlessWays) {
    // With no driver named, SDL would fall back to an off-screen window that nobody sees.
    for (const char* env : {"-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"}) {
        SCOPED_TRACE(env);
        ProgramRun r = Exec("--scene Menu", env);
        EXPECT_EQ(r.exitCode, 2);
        for (const char* hint : {"no display", "--headless --driver", "--autoplay"}) EXPECT_NE(r.out.find(hint), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace bd::test
