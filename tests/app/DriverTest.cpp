// The headless driver, run as a player's tools run it: the busyday program with a script.
#include <gtest/gtest.h>

#include "support/RunDriver.h"
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using bd::test::DriverRun;

// Runs the real program as a separate process with a data directory for each test, so a crash
// shows up as an exit code and no stored setting leaks between tests.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs at the same time apart, and the test name keeps tests
        // within one run apart.
        dataDir_ = fs::temp_directory_path() / ("busyday-driver-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an old run may have left a directory of this name. It is
        // removed and not created again; the program starts without one.
        fs::remove_all(dataDir_);
    }
    void TearDown() override { fs::remove_all(dataDir_); }

    // Writes the script to a file, runs the program on it to the end and returns the exit code and
    // the answers. Each call passes --reset, so two calls in one test share no settings.
    DriverRun Drive(const std::string& script, const std::string& content = std::string(BUSYDAY_TEST_FIXTURES) + "/driver") {
        // Beside the data directory and not inside it: the directory does not exist yet, and a
        // file in it could not be opened.
        fs::path file = dataDir_.string() + ".script";
        // The unnamed stream closes at the end of the statement, so the script is fully on disk
        // before the program reads it.
        std::ofstream(file) << script;
        DriverRun r = bd::test::RunBusyday(
            {"--headless", "--reset", "--data-dir", dataDir_.string(), "--content", content, "--driver", file.string()});
        fs::remove(file);
        return r;
    }
    fs::path dataDir_;
};

// Looks in the driver fixtures only. A missing file gives an empty string, not an error.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(BUSYDAY_TEST_FIXTURES) + "/driver/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DriverTest, EveryCommandAnswersAndTheScriptSucceeds) {
    DriverRun r = Drive(ReadFixture("all_commands.txt"));
    ASSERT_EQ(r.exitCode, 0) << (r.answers.empty() ? json() : r.answers.back()).dump();
    // One answer per command up to `quit`; the frames after it never run.
    ASSERT_EQ(r.answers.size(), 34u);
    // The indexes below follow the order of commands in all_commands.txt. A command added or
    // removed there shifts all the later ones and changes the total of 34.
    EXPECT_EQ(r.answers[0]["value"]["name"], "Menu");
    EXPECT_EQ(r.answers[0]["value"]["timeScale"], 1.0);
    const json& mother = r.answers[1]["value"];
    EXPECT_EQ(mother["tag"], "Player");
    EXPECT_EQ(mother["activeInHierarchy"], true);
    // The angle may pick up rounding on its way through the rotation, so it is compared with a
    // tolerance; the position is expected back exactly.
    EXPECT_NEAR(mother["euler"][1].get<double>(), 90.0, 1e-3);
    EXPECT_EQ(mother["position"], json::array({1.0, 0.0, 2.0}));
    EXPECT_NEAR(r.answers[2]["value"].get<double>(), 0.25, 1e-6);
    EXPECT_EQ(r.answers[9]["value"], true);   // GetBool returns what SetBool stored
    EXPECT_EQ(r.answers[23]["value"], nullptr);   // "Level1" was never written on a fresh install
    EXPECT_TRUE(r.answers[24]["value"].is_object());
    EXPECT_TRUE(r.answers[25]["value"].is_array());
    EXPECT_EQ(r.answers[26]["value"], json::array());   // nothing went wrong
    // Index 33 is the last of the 34 answers, the one to quit itself.
    EXPECT_EQ(r.answers[33]["ok"], true);
}

TEST_F(DriverTest, FailuresStopTheScriptWithANonZeroExit) {
    // The reason is looked for in the dumped JSON, where double quotes are escaped, so a reason
    // written here must not contain any.
    struct Case {
        const char* script;
        const char* why;
    } cases[] = {
        {"frames 1\ndance\nframes 1\n", "unknown command"},
        {"get Nobody/Here\n", "no object at path"},
        {"expect field \"Canvas/Loading\" Slider.value == 0.5\n", "expectation failed"},
        {"press Canvas/Locked\n", "could not press"},
        {"press \"Hidden Canvas/Go\"\n", "could not press"},
        {"press Canvas/Panel/Close\n", "could not press"},   // the panel starts hidden
        {"field Mother Animator.state\n", "has no component Animator"},
        {"set \"Canvas/Loading\" Slider.value \"full\"\n", "expected a number"},
        {"scene Nowhere\n", "no scene"},
        {"key down Tab\n", "unknown key"},
        {"setting Level1 one\n", "the setting's value must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        DriverRun r = Drive(c.script);
        EXPECT_NE(r.exitCode, 0);
        // Stops the test here because back() on an empty list is undefined.
        ASSERT_FALSE(r.answers.empty());
        // Looking at the last answer also checks that the script stopped: in the first case a
        // third command follows the bad one, and its answer would otherwise be last.
        EXPECT_NE(r.answers.back().dump().find(c.why), std::string::npos) << r.answers.back().dump();
    }
}

TEST_F(DriverTest, AStoredSettingIsReadByTheNextRunOnTheSameData) {
    DriverRun first = Drive("setting Level3 1\nexpect setting Level3 == 1\n");
    ASSERT_EQ(first.exitCode, 0) << first.Last();
    // Without --reset the next run opens the store as the first one left it.
    fs::path script = dataDir_.string() + ".again";
    // The data directory exists by now, but the script still goes beside it, so the store is left
    // just as the first run wrote it.
    std::ofstream(script) << "expect setting Level3 == 1\n";
    // Drive cannot be used here, since it always passes --reset and would wipe the setting this
    // run has to find.
    DriverRun second = bd::test::RunBusyday({"--headless", "--data-dir", dataDir_.string(), "--content",
                                             std::string(BUSYDAY_TEST_FIXTURES) + "/driver", "--driver", script.string()});
    fs::remove(script);
    EXPECT_EQ(second.exitCode, 0) << second.Last();
}

TEST_F(DriverTest, AControllerWalkedByTheAxisEntersAndLeavesATrigger) {
    // Read directly because ReadFixture looks in the driver folder, while this script lives next
    // to the content it walks through.
    std::ifstream in(std::string(BUSYDAY_TEST_FIXTURES) + "/walk/walk_through_marker.txt");
    std::string script(std::istreambuf_iterator<char>(in), {});
    DriverRun r = Drive(script, std::string(BUSYDAY_TEST_FIXTURES) + "/walk");
    // The script judges itself: a command that fails ends the run with a non-zero exit, so the
    // exit code is the whole check.
    EXPECT_EQ(r.exitCode, 0) << (r.answers.empty() ? json() : r.answers.back()).dump();
}

// Lines a careless script or a fuzzer sends: each is refused with an error answer that says what was
// wrong, the script stops with exit 1, and the program never aborts (a signal would give -1).
TEST_F(DriverTest, BadNumbersAndBadBytesAreRefusedWithAClearAnswer) {
    // The line is a std::string because some are built at run time, with 100000 brackets to go far
    // past the nesting limit of 64. Other values sit just past a limit: 2147483648 is one more
    // than the largest 32-bit integer, 1e400 is too large for a double, and 1e300 fits a double
    // but not a float. The byte C3 opens a two-byte UTF-8 character that 28 cannot finish.
    struct Case {
        std::string line;
        const char* why;
    } cases[] = {
        {"frames 1\xff\xfe", "not UTF-8"},
        {"expect state /name == \"\xc3\x28\"", "not UTF-8"},
        {"seconds inf", "finite"},
        {"seconds nan", "finite"},
        {"seconds -1", "within 0"},
        {"frames -5", "within 0 .. 1000000"},
        {"frames 99999999999999999999", "within 0 .. 1000000"},
        {"frames 2x", "whole number"},
        {"axis Horizontal nan", "finite"},
        {"axis Vertical 1e400", "finite"},
        {"axis Vertical 2", "within -1 .. 1"},
        {"joystick nan 0", "finite"},
        {"move Mother 1 inf 0", "finite"},
        {"move Mother 3e38 0 0", "within"},
        {"turn Mother 0 nan 0", "finite"},
        {"move Mother 1 2", "usage: move PATH X Y Z"},
        {"set \"Canvas/Loading\" Slider.value 1e999", "not JSON"},
        {"set \"Canvas/Loading\" Slider.value 1e300", "outside the range"},
        {"set \"Canvas/Loading\" Slider.value [1, 99999999999]", "32-bit integer"},
        {"call Mother/Model Animator.SetBool cry 1e300", "outside the range"},
        {"setting Level1 2147483648", "within -2147483648 .. 2147483647"},
        {"scene 99999999999999999999", "within 0 .. 1"},
        {"ads fill AdMob 1 inf", "finite"},
        {"active Mother maybe", "usage: active PATH true|false"},
        {"set \"Canvas/Loading\" Slider.value " + std::string(100000, '[') + std::string(100000, ']'), "deeper than 64"},
        {"expect state == " + std::string(100000, '[') + std::string(100000, ']'), "deeper than 64"},
        {"call Mother/Model Animator.SetBool cry " + std::string(100000, '{'), "deeper than 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line stands between two good ones. The first gives an answer, the second the
        // error, and a third answer would mean that the script had gone on.
        DriverRun r = Drive("frames 1\n" + c.line + "\nframes 1\n");
        EXPECT_EQ(r.exitCode, 1) << "stops with a failure, never a crash";
        ASSERT_EQ(r.answers.size(), 2u) << "one answer for the good line, one error answer, nothing after";
        const json& a = r.answers[1];
        ASSERT_TRUE(a.contains("error")) << a.dump();
        EXPECT_NE(a["error"].get<std::string>().find(c.why), std::string::npos) << a.dump();
        EXPECT_EQ(a["line"], 2);
    }
    // The bad bytes come back escaped, the rest of the line as it was.
    DriverRun r = Drive("frames 1\xff\n");
    ASSERT_EQ(r.answers.size(), 1u);
    // The single byte comes back as four plain characters, a backslash and xFF, because JSON text
    // has to be valid Unicode and could not carry the raw byte.
    EXPECT_EQ(r.answers[0]["command"], "frames 1\\xFF");
}

// The commands a tester checking the screens from outside needs, on the shipped content.
TEST_F(DriverTest, TesterCommandsMoveTurnSwitchAndReadWhatScreensWorkOut) {
    const std::string content = std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/content";
    // All of the literal is script, so a C++ comment inside it would be sent to the driver. An
    // object switched off still exists and can be switched on again by its path. The typed text
    // has one letter at once and two after a frame; ten more frames leave room for the other six.
    DriverRun r = Drive(R"(scene TruckSelection
frames 1
expect exists Screen == true
expect exists "No Such/Thing" == false
expect field Screen truckSelection.lockFlags == "011"
expect field GameConstant GameConstantReadout.isTruckButtonClicked == false
move Screen 1 2 3
expect get Screen /position == [1, 2, 3]
turn Screen 0 90 0
expect get Screen /euler == [0, 90, 0]
active Screen false
expect get Screen /activeSelf == false
expect exists Screen == true
active Screen true
expect get Screen /activeInHierarchy == true
expect sky == "Day"
scene "Player Selection"
expect field Shop shop.outfitOnShow == 0
scene GamePlay
frames 300
call Sound SoundManager.Play 3
expect field Music AudioSource.clip == "LevelComplete"
call Canvas/Objectives/Text AutoType.Type "Hi there"
expect field Canvas/Objectives/Text Text.text == "H"
frames 1
expect field Canvas/Objectives/Text Text.text == "Hi"
frames 10
expect field Canvas/Objectives/Text Text.text == "Hi there"
expect errors == []
)", content);
    EXPECT_EQ(r.exitCode, 0) << r.Last();
    // A read-only field stays read-only.
    DriverRun w = Drive("scene TruckSelection\nframes 1\nset Screen truckSelection.lockFlags \"000\"\n", content);
    EXPECT_EQ(w.exitCode, 1);
    EXPECT_NE(w.Last().find("read-only"), std::string::npos) << w.Last();
}

// --help lists the driver's table of commands, and the README's driver table names the same ones.
TEST(DriverHelpTest, HelpAndTheReadmeListEveryCommandOfTheTable) {
    FILE* p = popen((std::string(BUSYDAY_EXE) + " --help").c_str(), "r");
    std::string help;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) help += buf;
    ASSERT_EQ(WEXITSTATUS(pclose(p)), 0);
    std::set<std::string> fromHelp;
    // The newline in front makes the heading match only at the start of a line, not inside other
    // help text.
    size_t at = help.find("\ndriver commands");
    ASSERT_NE(at, std::string::npos) << help;
    std::istringstream lines(help.substr(at + 1));
    std::string line;
    // Drops the heading itself. From there on, the first word of each line that is not blank
    // counts as a command, so the table has to be the last thing --help prints.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string first;
        if (words >> first) fromHelp.insert(first);
    }
    // The README: rows of the table under "## The driver", each command in `backticks`.
    std::ifstream readme(std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/README.md");
    std::string text(std::istreambuf_iterator<char>(readme), {});
    size_t section = text.find("## The driver");
    ASSERT_NE(section, std::string::npos);
    std::set<std::string> fromReadme;
    // Cuts the section at the next heading of the same level. If there is none, find gives npos,
    // the length is still larger than the rest, and substr stops at the end of the text.
    std::istringstream rows(text.substr(section, text.find("\n## ", section + 1) - section));
    while (std::getline(rows, line)) {
        // Takes only rows whose first cell opens with a backtick, which leaves out the table's
        // header and its dashed line.
        if (line.rfind("| `", 0) != 0) continue;
        // Starts after the opening bar, so line[end - 1] is always inside the line. In a cell such
        // as `active PATH true\|false` the bar after the backslash is stepped over and the search
        // goes on to the real end.
        size_t end = 1;   // the first cell ends at a bar that is not escaped as \|
        while ((end = line.find('|', end)) != std::string::npos && line[end - 1] == '\\') ++end;
        std::string cell = line.substr(1, end - 1);
        // A cell may hold several pieces in backticks. The first word of each is taken, and the
        // set merges repeats such as two forms of one command. A backtick without a partner ends
        // the loop.
        for (size_t open = cell.find('`'); open != std::string::npos;) {
            size_t close = cell.find('`', open + 1);
            if (close == std::string::npos) break;
            std::istringstream words(cell.substr(open + 1, close - open - 1));
            std::string first;
            if (words >> first) fromReadme.insert(first);
            open = cell.find('`', close + 1);
        }
    }
    // Two empty sets would be equal, so a changed heading or table layout that leaves nothing to
    // read has to fail here.
    EXPECT_GE(fromHelp.size(), 30u);
    EXPECT_EQ(fromHelp, fromReadme);
}

TEST(ValidateTest, ReportsFileJsonPathAndReasonForEachKindOfBadScene) {
    // popen reads standard output only, so 2>&1 is needed to catch messages on the error stream.
    // The single quotes keep a path with spaces in one piece for the shell.
    std::string cmd = std::string(BUSYDAY_EXE) + " validate '" + BUSYDAY_TEST_FIXTURES + "/bad' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // Each entry has the form file, JSON path, reason. The bad files are checked in one run, so
    // the validator must go on after its first finding, even past a file that is not JSON at all.
    const char* expected[] = {
        "scenes/unknown_component.json: /objects/0/children/0/components/0/component: unknown component Teleporter",
        "scenes/unknown_field.json: /objects/0/components/0/txet: unknown field txet of Text",
        "scenes/wrong_type.json: /objects/0/components/0/value: expected a number, got \"full\"",
        "scenes/dangling.json: /objects/0/components/0/onClick/0: no object at \"Nowhere/Panel\"",
        "scenes/unknown_method.json: /objects/0/components/0/onClick/0: Animator has no callable method Dance",
        "scenes/broken.json: /: not valid JSON",
        "scenes/missing_template.json: /objects/0/template: no template named \"nothere\"",
    };
    // Searches for each text on its own, so the order of the files does not matter and one run
    // lists everything that is missing.
    for (const char* e : expected) EXPECT_NE(out.find(e), std::string::npos) << "missing: " << e << "\nin:\n" << out;
}

TEST(ValidateTest, TheShippedContentIsValid) {
    std::string cmd = std::string(BUSYDAY_EXE) + " validate '" + BUSYDAY_SOURCE_DIR_FOR_TESTS + "/content' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // The output has been read to its end before pclose waits for the program, so a long report
    // cannot block it on a full pipe. On failure the message carries the validator's findings.
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0) << out;
}

}  // namespace
