// Crash trials: runs the game headless with a random session of progress changes (stored settings,
// level completions, purchases, scene changes) and kills it with SIGKILL at a random moment, then
// checks the store it left: it opens without being moved aside, it holds every change whose frame
// had been acknowledged, and it has no torn pair (a purchase's unlock and its price land together).
//
//   crash_trials [--trials N] [--seed S] [--busyday PATH] [--content DIR]
//
// Each acknowledged answer of the driver ends a command; the store must then equal the state after
// some command at or beyond the last acknowledged frame (later frames may have been written before
// the answer was read). Exit code 0 only when every trial holds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/engine/SettingsStore.h"

namespace fs = std::filesystem;

namespace {

using State = std::map<std::string, int>;   // the tracked keys; a missing key is not stored

struct Step {
    std::string line;
    State after;          // the tracked keys once the command has run
    bool endsFrame;       // its answer means the frame's changes are on disk
};

constexpr int kBikePrice = 2000;   // the second item of the bike selection scene

// A session: start on the bike selection with plenty of cash, then random changes.
std::vector<Step> MakeSession(std::mt19937& rng) {
    std::vector<Step> steps;
    State s;
    auto add = [&](const std::string& line, bool endsFrame) { steps.push_back({line, s, endsFrame}); };
    add("scene BikeSelection", false);
    add("frames 2", true);
    s["Cash"] = 1000000;
    add("setting Cash 1000000", true);
    s["Bike2"] = 0;
    add("setting Bike2 0", true);
    std::uniform_int_distribution<int> kind(0, 9), value(-1000, 1000000), level(1, 10), key(1, 20);
    for (int i = 0; i < 300; ++i) {
        int k = kind(rng);
        if (k <= 3) {   // a stored setting
            std::string name = "Trial" + std::to_string(key(rng));
            int v = value(rng);
            s[name] = v;
            add("setting " + name + " " + std::to_string(v), true);
        } else if (k <= 5) {   // a level completed, as the level's manager stores it
            std::string name = "Level" + std::to_string(level(rng));
            s[name] = 1;
            add("setting " + name + " 1", true);
        } else if (k <= 8) {   // a purchase: relock the item, then buy it in one frame
            s["Bike2"] = 0;
            add("setting Bike2 0", true);
            add("set Screen truckSelection.selectedTruck 1", false);
            s["Bike2"] = 1;
            s["Cash"] -= kBikePrice;
            add("call Screen truckSelection.BuyButtonClicked", false);
            add("frames 1", true);
        } else {   // the scene again
            add("scene BikeSelection", false);
            add("frames 1", true);
        }
    }
    add("quit", false);
    return steps;
}

struct Outcome {
    bool moved = false, lost = false, torn = false, killed = false;
    std::string detail;
};

State Tracked(const std::vector<std::pair<std::string, int>>& all, const State& like) {
    State out;
    for (auto& [k, v] : all)
        if (k == "Cash" || k == "Bike2" || k.rfind("Trial", 0) == 0 || k.rfind("Level", 0) == 0) out[k] = v;
    (void)like;
    return out;
}

Outcome Trial(const std::string& busyday, const std::string& content, std::mt19937& rng) {
    Outcome o;
    std::string tmpl = (fs::temp_directory_path() / "busyday-trial-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {false, true, false, false, "cannot make a folder"};
    fs::path dir(tmpl);
    std::vector<Step> steps = MakeSession(rng);
    std::string script;
    for (auto& s : steps) script += s.line + "\n";

    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return {false, true, false, false, "pipe"};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(in[1]);
        close(out[0]);
        execl(busyday.c_str(), busyday.c_str(), "--headless", "--driver", "-", "--data-dir", dir.c_str(), "--content",
              content.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The whole script goes at once (it fits the pipe); answers are read until the kill.
    if (write(in[1], script.data(), script.size()) != static_cast<ssize_t>(script.size())) o.detail = "short write";
    close(in[1]);
    std::uniform_int_distribution<int> delayMs(10, 250);
    auto killAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs(rng));
    size_t answers = 0;
    std::string pending;
    bool eof = false, sent = false;
    char buf[4096];
    while (!eof) {
        auto now = std::chrono::steady_clock::now();
        if (!sent && now >= killAt) {
            kill(pid, SIGKILL);
            sent = true;
        }
        int wait = sent ? 1000 : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(killAt - now).count()) + 1;
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, wait) <= 0) continue;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) {
            eof = true;
            break;
        }
        pending.append(buf, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            ++answers;
            pending.erase(0, nl + 1);
        }
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;

    // The last acknowledged frame: every state from there on is one the store may hold.
    size_t acked = 0;   // steps[0 .. acked) answered
    acked = std::min(answers, steps.size());
    size_t from = 0;
    bool anyFrame = false;
    for (size_t i = 0; i < acked; ++i)
        if (steps[i].endsFrame) from = i, anyFrame = true;
    std::vector<std::string> log;
    std::string path = (dir / "settings.db").string();
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) o.moved = true;
    State stored;
    {
        bd::SettingsStore store(path, [&log](const std::string& l) { log.push_back(l); });
        stored = Tracked(store.All(), {});
        if (!store.All().empty() || !log.empty())
            for (auto& l : log) o.detail += l + "; ";
    }
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) o.moved = true;

    bool matches = false;
    bool pairSeen = false;
    for (size_t j = anyFrame ? from : 0; j < steps.size() && !matches; ++j) {
        matches = stored == steps[j].after;
        auto pair = [](const State& s) {
            auto b = s.find("Bike2"), c = s.find("Cash");
            return std::make_pair(b == s.end() ? -1 : b->second, c == s.end() ? -1 : c->second);
        };
        pairSeen = pairSeen || pair(stored) == pair(steps[j].after);
    }
    if (!anyFrame && stored.empty()) matches = true;   // killed before the first frame was written
    if (!matches) {
        if (!pairSeen) o.torn = true;
        else o.lost = true;
        o.detail += "acknowledged " + std::to_string(acked) + " of " + std::to_string(steps.size()) + " commands";
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    int trials = 200;
    unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::string busyday = (fs::path(argv[0]).parent_path() / "busyday").string();
    std::string content = std::string(BUSYDAY_SOURCE_DIR) + "/content";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--trials") trials = std::atoi(v.c_str());
        else if (a == "--seed") seed = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
        else if (a == "--busyday") busyday = v;
        else if (a == "--content") content = v;
        else {
            std::fprintf(stderr, "usage: crash_trials [--trials N] [--seed S] [--busyday PATH] [--content DIR]\n");
            return 2;
        }
    }
    if (trials < 1) {
        std::fprintf(stderr, "crash_trials: --trials expects a positive number\n");
        return 2;
    }
    std::mt19937 rng(seed);
    int lost = 0, moved = 0, torn = 0, killed = 0;
    for (int t = 0; t < trials; ++t) {
        Outcome o = Trial(busyday, content, rng);
        lost += o.lost;
        moved += o.moved;
        torn += o.torn;
        killed += o.killed;
        if (o.lost || o.moved || o.torn)
            std::printf("trial %d: %s%s%s %s\n", t + 1, o.lost ? "lost " : "", o.moved ? "moved " : "", o.torn ? "torn" : "",
                        o.detail.c_str());
    }
    std::printf("crash trials (seed %u): %d trials, %d killed mid-session, %d lost, %d moved aside, %d torn\n", seed, trials,
                killed, lost, moved, torn);
    return lost + moved + torn == 0 ? 0 : 1;
}
