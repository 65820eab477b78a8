// The busyday program driven as a player: the on-screen stick walks the mother into a task marker
// of a small level and its button runs the level's first step.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(DriverWalkTest, TheStickWalksTheMotherIntoAMarkerAndItsButtonRunsTheStep) {
    const std::string content = std::string(BUSYDAY_TEST_FIXTURES) + "/avatar";
    const fs::path data = fs::temp_directory_path() / ("busyday-avatar-walk-" + std::to_string(::getpid()));
    std::string cmd = std::string(BUSYDAY_EXE) + " --headless --reset --data-dir '" + data.string() + "' --content '" +
                      content + "' --driver '" + content + "/walk_to_marker.txt' 2>&1";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    fs::remove_all(data);
    ASSERT_TRUE(WIFEXITED(status));
    // The script stops at the first failed expectation with a non-zero exit; its last answer says why.
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
}

}  // namespace
