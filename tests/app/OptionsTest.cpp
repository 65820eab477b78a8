// Command-line numbers that are not numbers, or not in range: the program says which option and
// exits with the usage error, never running on NaN, never aborting on an overflow.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// What one run of the program left behind. An exitCode of -1 means that the run could not be
// started or that the shell itself was ended by a signal, so it matches none of the codes expected
// below.
struct Outcome {
    int exitCode = -1;
    std::string output;   // standard output and standard error
};

Outcome Busyday(const std::string& args) {
    // The shell splits args into words, mktemp gives each run its own empty data folder, and 2>&1
    // is needed because popen reads standard output only.
    std::string cmd = std::string(BUSYDAY_EXE) + " " + args + " --data-dir \"$(mktemp -d)\" --content " +
                      BUSYDAY_TEST_FIXTURES + "/driver 2>&1 </dev/null";
    Outcome run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) run.output.append(buf, n);
    int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(OptionsTest, NumbersThatAreNotNumbersOrOutOfRangeAreRefused) {
    struct Case {
        const char* args;
        // 2 when an option's value is refused, 1 when the value is taken but names no scene in the
        // build.
        int exitCode;
        // Looked for anywhere in the output, so a row may give just the start of the message.
        const char* message;
    } cases[] = {
        {"--headless --fixed-dt nan", 2, "--fixed-dt expects seconds between 0 and 1, got nan"},
        {"--headless --fixed-dt inf", 2, "--fixed-dt expects seconds between 0 and 1, got inf"},
        {"--headless --fixed-dt 0", 2, "--fixed-dt expects seconds between 0 and 1, got 0"},
        {"--headless --fixed-dt 2", 2, "--fixed-dt expects seconds between 0 and 1, got 2"},
        {"--headless --frames 1e300", 2, "--frames expects a whole number from 0 to 1000000000, got 1e300"},
        {"--headless --frames -1", 2, "--frames expects a whole number"},
        {"--headless --frames 99999999999999999999", 2, "--frames expects a whole number"},
        {"--headless --seed 4294967296", 2, "--seed expects a whole number from 0 to 4294967295"},
        {"--headless --seed nan", 2, "--seed expects a whole number"},
        {"--headless --frames 1 --scene 99999999999999999999", 1, "no scene 99999999999999999999 in the build"},
        {"--headless --frames 1 --scene 7", 1, "no scene 7 in the build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Outcome r = Busyday(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // The accepted side of the same checks: 4294967295 is the highest seed, one below the
    // 4294967296 refused above, and 0.5 lies inside the range for --fixed-dt.
    Outcome fine = Busyday("--headless --frames 3 --fixed-dt 0.5 --seed 4294967295 --scene 0");
    EXPECT_EQ(fine.exitCode, 0) << fine.output;
    EXPECT_NE(fine.output.find("ran 3 frames"), std::string::npos) << fine.output;
}

}  // namespace
