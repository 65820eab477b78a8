// The headless driver, run as a player's tools run it: the busyday program with a script.
#include <gtest/gtest.h>

#include "support/RunDriver.h"
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using bd::test::DriverRun;

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir_ = fs::temp_directory_path() / ("busyday-driver-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dataDir_);
    }
    void TearDown() override { fs::remove_all(dataDir_); }

    DriverRun Drive(const std::string& script, const std::string& content = std::string(BUSYDAY_TEST_FIXTURES) + "/driver") {
        fs::path file = dataDir_.string() + ".script";
        std::ofstream(file) << script;
        DriverRun r = bd::test::RunBusyday(
            {"--headless", "--reset", "--data-dir", dataDir_.string(), "--content", content, "--driver", file.string()});
        fs::remove(file);
        return r;
    }
    fs::path dataDir_;
};

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(BUSYDAY_TEST_FIXTURES) + "/driver/" + name);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DriverTest, EveryCommandAnswersAndTheScriptSucceeds) {
    DriverRun r = Drive(ReadFixture("all_commands.txt"));
    ASSERT_EQ(r.exitCode, 0) << (r.answers.empty() ? json() : r.answers.back()).dump();
    // One answer per command up to `quit`; the frames after it never run.
    ASSERT_EQ(r.answers.size(), 34u);
    EXPECT_EQ(r.answers[0]["value"]["name"], "Menu");
    EXPECT_EQ(r.answers[0]["value"]["timeScale"], 1.0);
    const json& mother = r.answers[1]["value"];
    EXPECT_EQ(mother["tag"], "Player");
    EXPECT_EQ(mother["activeInHierarchy"], true);
    EXPECT_NEAR(mother["euler"][1].get<double>(), 90.0, 1e-3);
    EXPECT_EQ(mother["position"], json::array({1.0, 0.0, 2.0}));
    EXPECT_NEAR(r.answers[2]["value"].get<double>(), 0.25, 1e-6);
    EXPECT_EQ(r.answers[9]["value"], true);   // GetBool returns what SetBool stored
    EXPECT_EQ(r.answers[23]["value"], nullptr);   // "Level1" was never written on a fresh install
    EXPECT_TRUE(r.answers[24]["value"].is_object());
    EXPECT_TRUE(r.answers[25]["value"].is_array());
    EXPECT_EQ(r.answers[26]["value"], json::array());   // nothing went wrong
    EXPECT_EQ(r.answers[33]["ok"], true);
}

TEST_F(DriverTest, FailuresStopTheScriptWithANonZeroExit) {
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
        {"setting Level1 one\n", "usage: setting KEY INTEGER"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        DriverRun r = Drive(c.script);
        EXPECT_NE(r.exitCode, 0);
        ASSERT_FALSE(r.answers.empty());
        EXPECT_NE(r.answers.back().dump().find(c.why), std::string::npos) << r.answers.back().dump();
    }
}

TEST_F(DriverTest, AStoredSettingIsReadByTheNextRunOnTheSameData) {
    DriverRun first = Drive("setting Level3 1\nexpect setting Level3 == 1\n");
    ASSERT_EQ(first.exitCode, 0) << first.Last();
    // Without --reset the next run opens the store as the first one left it.
    fs::path script = dataDir_.string() + ".again";
    std::ofstream(script) << "expect setting Level3 == 1\n";
    DriverRun second = bd::test::RunBusyday({"--headless", "--data-dir", dataDir_.string(), "--content",
                                             std::string(BUSYDAY_TEST_FIXTURES) + "/driver", "--driver", script.string()});
    fs::remove(script);
    EXPECT_EQ(second.exitCode, 0) << second.Last();
}

TEST_F(DriverTest, AControllerWalkedByTheAxisEntersAndLeavesATrigger) {
    std::ifstream in(std::string(BUSYDAY_TEST_FIXTURES) + "/walk/walk_through_marker.txt");
    std::string script(std::istreambuf_iterator<char>(in), {});
    DriverRun r = Drive(script, std::string(BUSYDAY_TEST_FIXTURES) + "/walk");
    EXPECT_EQ(r.exitCode, 0) << (r.answers.empty() ? json() : r.answers.back()).dump();
}

TEST(ValidateTest, ReportsFileJsonPathAndReasonForEachKindOfBadScene) {
    std::string cmd = std::string(BUSYDAY_EXE) + " validate '" + BUSYDAY_TEST_FIXTURES + "/bad' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const char* expected[] = {
        "scenes/unknown_component.json: /objects/0/children/0/components/0/component: unknown component Teleporter",
        "scenes/unknown_field.json: /objects/0/components/0/txet: unknown field txet of Text",
        "scenes/wrong_type.json: /objects/0/components/0/value: expected a number, got \"full\"",
        "scenes/dangling.json: /objects/0/components/0/onClick/0: no object at \"Nowhere/Panel\"",
        "scenes/unknown_method.json: /objects/0/components/0/onClick/0: Animator has no callable method Dance",
        "scenes/broken.json: /: not valid JSON",
        "scenes/missing_template.json: /objects/0/template: no template named \"nothere\"",
    };
    for (const char* e : expected) EXPECT_NE(out.find(e), std::string::npos) << "missing: " << e << "\nin:\n" << out;
}

TEST(ValidateTest, TheShippedContentIsValid) {
    std::string cmd = std::string(BUSYDAY_EXE) + " validate '" + BUSYDAY_SOURCE_DIR_FOR_TESTS + "/content' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0) << out;
}

}  // namespace
