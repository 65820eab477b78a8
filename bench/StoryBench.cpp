// The whole program: the autoplay bot through the story headless on one core (its multiple of real
// time), and a headless start to the first frame. Both run the busyday executable as a player's
// machine would; each row carries its figure and its target.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bd {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Idle time of each processor so far, from /proc/stat, indexed by processor number.
std::vector<long long> IdleTicks() {
    std::vector<long long> idle;
    FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return idle;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        int cpu = 0;
        long long user, nice, system, idleTicks, iowait;
        if (std::sscanf(line, "cpu%d %lld %lld %lld %lld %lld", &cpu, &user, &nice, &system, &idleTicks, &iowait) != 6) continue;
        if (cpu >= static_cast<int>(idle.size())) idle.resize(static_cast<size_t>(cpu) + 1, 0);
        idle[static_cast<size_t>(cpu)] = idleTicks + iowait;
    }
    std::fclose(f);
    return idle;
}

// One core for the child, so that the figure does not depend on how many cores the machine has free:
// of those this process may use, the one idlest over a quarter of a second. On a shared machine the
// core this process happens to be on may be running someone else's work, and the figure would then
// measure them as much as the game.
struct OneCore {
    cpu_set_t saved;
    OneCore() {
        sched_getaffinity(0, sizeof saved, &saved);
        int chosen = sched_getcpu();
        std::vector<long long> before = IdleTicks();
        ::usleep(250000);
        std::vector<long long> after = IdleTicks();
        long long most = -1;
        for (size_t cpu = 0; cpu < std::min(before.size(), after.size()) && cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &saved) || after[cpu] - before[cpu] <= most) continue;
            most = after[cpu] - before[cpu];
            chosen = static_cast<int>(cpu);
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(chosen, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof saved, &saved); }
};

// BUSYDAY_BENCH_EXE runs another build of the game (an older one, for a before-and-after in one run).
const char* Exe() {
    const char* e = std::getenv("BUSYDAY_BENCH_EXE");
    return e && *e ? e : BUSYDAY_EXE;
}

fs::path DataDir() { return fs::temp_directory_path() / ("busyday-bench-" + std::to_string(::getpid())); }

// Runs busyday with `args`; its standard output comes back in `out`. False when it did not exit with 0.
bool Run(const std::vector<std::string>& args, std::string* out) {
    std::string cmd = Exe();
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) *out += buf;
    int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every run plays the same story with the same work, so other processes can only ever add to its
// time: the figure is the fastest run, the one they disturbed least. The median is reported beside
// it, to show how much the machine disturbed the rest.
void BM_StoryAutoplay_OneCore(benchmark::State& state) {
    OneCore core;
    std::vector<double> multiples;
    for (auto _ : state) {
        fs::remove_all(DataDir());
        std::string out;
        bool ok = Run({"--headless", "--autoplay", "--reset", "--data-dir", DataDir().string(), "--content",
                       std::string(BUSYDAY_SOURCE_DIR) + "/content"}, &out);
        // "... 354.5 s of game time in 0.786 s of wall time (451x real time) ..."
        double game = 0, wall = 0;
        size_t at = out.find("story:");
        if (!ok || at == std::string::npos ||
            std::sscanf(out.c_str() + out.find("completed; ", at) + 11, "%lf s of game time in %lf s", &game, &wall) != 2 ||
            wall <= 0) {
            state.SkipWithError("the bot did not complete the story");
            break;
        }
        state.SetIterationTime(wall);
        multiples.push_back(game / wall);
    }
    fs::remove_all(DataDir());
    std::sort(multiples.begin(), multiples.end());
    state.counters["x_real_time"] = multiples.empty() ? 0.0 : multiples.back();
    state.counters["x_real_time_median"] = multiples.empty() ? 0.0 : multiples[multiples.size() / 2];
    state.counters["target"] = 1000;
}
BENCHMARK(BM_StoryAutoplay_OneCore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// From starting the process to its first frame done: the moment it reports the frame on its standard
// output. It exits right after; the time to its exit and the processor time the whole run took are
// reported beside (the exit waits for whatever the first frame set going, such as loading the web
// client for the feeds the first scene asks for).
void BM_StartToFirstFrame(benchmark::State& state) {
    std::vector<double> cpu, exited;
    for (auto _ : state) {
        fs::remove_all(DataDir());
        std::string dir = DataDir().string();
        const char* argv[] = {Exe(), "--headless", "--frames", "1", "--data-dir", dir.c_str(), nullptr};
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, out[1], 1);
        posix_spawn_file_actions_addclose(&files, out[0]);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        auto start = Clock::now();
        pid_t pid = 0;
        int status = 0;
        rusage usage{};
        bool ok = posix_spawn(&pid, Exe(), &files, nullptr, const_cast<char**>(argv), environ) == 0;
        close(out[1]);
        // "ran 1 frames; scene 0 ..." is written after the frame.
        std::string text;
        auto frameDone = start;
        char buf[512];
        for (ssize_t n; ok && text.find("ran 1 frames") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0;) {
            text.append(buf, static_cast<size_t>(n));
            frameDone = Clock::now();
        }
        ok = ok && text.find("ran 1 frames") != std::string::npos;
        ok = wait4(pid, &status, 0, &usage) == pid && ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        exited.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        close(out[0]);
        state.SetIterationTime(std::chrono::duration<double>(frameDone - start).count());
        cpu.push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3);
        posix_spawn_file_actions_destroy(&files);
        if (!ok) {
            state.SkipWithError("busyday did not run");
            break;
        }
    }
    fs::remove_all(DataDir());
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["exit_ms_median"] = median(exited);
    state.counters["cpu_ms_median"] = median(cpu);
    state.counters["target_ms"] = 25;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
}  // namespace bd
