// The README's examples run as written: a newcomer copies them, so a renamed button or a scene that
// takes longer to load must fail here first.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace bd::test {
namespace {

std::string ReadReadme() {
    std::ifstream in(std::string(BUSYDAY_SOURCE_DIR_FOR_TESTS) + "/README.md");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fenced block that holds `marker`, without its fences; empty when there is none.
std::string FencedBlockWith(const std::string& text, const std::string& marker) {
    size_t at = text.find(marker);
    if (at == std::string::npos) return "";
    size_t open = text.rfind("```", at), close = text.find("\n```", at);
    if (open == std::string::npos || close == std::string::npos) return "";
    size_t body = text.find('\n', open) + 1;
    return text.substr(body, close + 1 - body);
}

struct ShellRun {
    int exitCode = -1;
    std::string out;
};

// Runs `script` with sh in the source folder, with the README's program path pointing at this build.
ShellRun RunShell(std::string script) {
    const std::string readmePath = "build/release/busyday";
    const std::string exe = BUSYDAY_EXE;
    for (size_t at = script.find(readmePath); at != std::string::npos; at = script.find(readmePath, at + exe.size()))
        script.replace(at, readmePath.size(), exe);
    std::string file = testing::TempDir() + "readme-example.sh";
    std::ofstream(file) << "cd '" << BUSYDAY_SOURCE_DIR_FOR_TESTS << "' || exit 90\n" << script;
    ShellRun r;
    FILE* p = popen(("ASAN_OPTIONS=detect_leaks=0 timeout 120 sh '" + file + "' 2>&1").c_str(), "r");
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(ReadmeExamples, TheDriverExampleRunsAsWritten) {
    std::string block = FencedBlockWith(ReadReadme(), "--driver - <<'EOF'");
    ASSERT_FALSE(block.empty()) << "the README's driver example is gone";
    ASSERT_NE(block.find("expect"), std::string::npos) << "the example checks nothing";
    ShellRun r = RunShell(block);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("\"error\""), std::string::npos) << r.out;
}

}  // namespace
}  // namespace bd::test
