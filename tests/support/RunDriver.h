#pragma once
// Runs the busyday program as a tool would — with a driver script — and collects its JSON answers.
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace bd::test {

struct DriverRun {
    int exitCode = -1;                       // -1 when the program did not exit normally
    std::vector<nlohmann::json> answers;     // one per answered command; a line that is not JSON is null
    std::string Last() const { return answers.empty() ? "(no answer)" : answers.back().dump(); }
};

// Arguments are passed to busyday as they are (each quoted for the shell that popen uses).
inline DriverRun RunBusyday(const std::vector<std::string>& args) {
    std::string cmd = BUSYDAY_EXE;
    for (const std::string& a : args) {
        std::string quoted = "'";
        for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cmd += " " + quoted + "'";
    }
    cmd += " 2>/dev/null";
    DriverRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[65536];
    while (fgets(buf, sizeof buf, p)) run.answers.push_back(nlohmann::json::parse(buf, nullptr, false));
    int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (auto& a : run.answers)
        if (a.is_discarded()) a = nullptr;
    return run;
}

}  // namespace bd::test
