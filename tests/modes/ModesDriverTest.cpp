// The forest level selection played through the busyday program's driver, as a tool would: a fresh
// install opens every level, picks level 2 and starts the mode.
#include <gtest/gtest.h>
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
    const std::string cmd = std::string(BUSYDAY_EXE) + " --headless --reset --data-dir '" + data.string() + "' --content '" +
                            fixtures + "' --driver '" + fixtures + "/pick_forest_level_two.txt' 2>/dev/null";
    std::vector<json> answers;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[65536];
    while (fgets(buf, sizeof buf, p)) answers.push_back(json::parse(buf));
    int status = pclose(p);
    fs::remove_all(data);

    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << (answers.empty() ? json() : answers.back()).dump();
    ASSERT_GE(answers.size(), 3u);
    // The last three answers: the two readouts, then quit.
    const json& scene = answers[answers.size() - 3];
    const json& freeMode = answers[answers.size() - 2];
    EXPECT_EQ(scene["value"], "Forest Course") << "the chosen level's GameMode is handed over";
    EXPECT_EQ(freeMode["value"], false);
    EXPECT_EQ(answers.back()["ok"], true);
}

}  // namespace
