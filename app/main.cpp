// busyday: plays in a window, runs headless (optionally as a driver), or validates content.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <thread>

#include "app/Autoplay.h"
#include "app/Driver.h"
#include "app/NavBake.h"
#include "app/Options.h"
#include "app/Reachability.h"
#include "app/WindowLoader.h"
#include "platform/ads/AdPresenter.h"
#include "platform/backend/WindowBackend.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/FrameGuard.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"
#include "platform/nav/NavSystem.h"

namespace fs = std::filesystem;
using namespace bd;

namespace {

// Picks the content folder in three steps: a given one wins, then ./content if it holds
// build.json, then the source tree's folder, fixed at compile time. The first and last are
// returned without a look at the disk, so a wrong path only shows when the content is opened.
std::string FindContent(const std::string& given) {
    if (!given.empty()) return given;
    if (fs::exists("content/build.json")) return "content";
    return std::string(BUSYDAY_SOURCE_DIR) + "/content";
}

// Returns the process exit code: 0 when there are no problems, 1 otherwise. The problems are this
// mode's result, so they go to standard output, while Start writes the same kind of list to
// standard error.
int Validate(const std::string& dir) {
    try {
        auto content = JsonContent::Open(dir);
        auto problems = content->ValidateAll();
        // The navigation bakes are looked at only when the content itself has no problems, so a
        // list of content problems says nothing yet about the bakes.
        if (problems.empty())
            for (auto& p : NavBakeProblems(dir)) problems.push_back(p);
        for (auto& p : problems) std::cout << p << "\n";
        if (!problems.empty()) {
            std::cout << problems.size() << " problem(s) in " << dir << "\n";
            return 1;
        }
        std::cout << "ok: " << content->SceneCount() << " scene(s) in " << dir << "\n";
        return 0;
    } catch (const ContentError& e) {
        for (auto& p : e.Problems()) std::cout << p << "\n";
        return 1;
    }
}

// Settings, content, app settings and the first scene; false when the game cannot start.
bool Start(World& world, const Options& o) {
    std::string dataDir = o.dataDir.empty() ? SettingsStore::DefaultDataDir() : o.dataDir;
    std::string dbPath = (fs::path(dataDir) / "settings.db").string();
    if (o.reset) {
        std::error_code ec;
        // These are the names of SQLite's side files. They go together with the database, since a
        // journal left behind could be applied to the new one. The error_code overload keeps a
        // failed removal from throwing.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(dbPath + suffix, ec);
    }
    // The log callback holds world by reference, so the store must not be used after the world is
    // gone.
    world.SetSettings(std::make_unique<SettingsStore>(dbPath, [&world](const std::string& l) { world.Error(l); }));

    std::string contentDir = FindContent(o.contentDir);
    std::shared_ptr<JsonContent> content;
    try {
        content = JsonContent::Open(contentDir);
    } catch (const ContentError& e) {
        for (auto& p : e.Problems()) std::cerr << p << "\n";
        return false;
    }
    world.SetSceneSource(content);
    SetNavBakeFolder(NavBakeFolderOf(contentDir));
    LoadAppConfig(world, contentDir);
    world.GetDevice().internetReachable = HasDefaultRoute();   // the driver's `online` overrides it

    int first = 0;
    if (!o.scene.empty()) {
        // Digits alone mean an index, anything else a name, so a scene whose name is all digits
        // can only be reached by its index. With 5 scenes "4" is the last one accepted; "5" is
        // refused by the range check, and so is a number too big for int, which becomes -1.
        bool numeric = std::all_of(o.scene.begin(), o.scene.end(), ::isdigit);
        auto index = ParseWhole(o.scene, std::numeric_limits<int>::max());
        first = !numeric ? content->SceneIndex(o.scene) : index ? static_cast<int>(*index) : -1;
        if (first < 0 || first >= content->SceneCount()) {
            std::cerr << "busyday: no scene " << o.scene << " in the build\n";
            return false;
        }
    }
    // Only a start without a scene option gets here with an empty build list, because the range
    // check above already refuses every index when the count is 0.
    if (content->SceneCount() == 0) {
        std::cerr << "busyday: the build list of " << contentDir << " has no scenes\n";
        return false;
    }
    world.LoadSceneNow(first);
    // Success is read back from the world: if the current index is not the one asked for, the load
    // did not happen.
    if (world.SceneIndex() != first) {
        std::cerr << "busyday: scene " << first << " could not be loaded\n";
        return false;
    }
    return true;
}

const char* kNoWindowHint =
    "  without a display the game runs headless: busyday --headless --driver SCRIPT|-  (a scripted session),\n"
    "  or busyday --autoplay  (a bot plays the story); see busyday --help\n";

// The play loop: real frame times, events between frames, no frames while minimised.
int Play(World& world, WindowControls& window) {
    using Clock = std::chrono::steady_clock;
    const auto budget = std::chrono::microseconds(16667);   // 60 frames a second when the swap does not wait
    auto last = Clock::now();
    while (!window.QuitRequested() && !world.GetDevice().quitRequested) {
        window.PumpEvents();
        if (window.Minimised()) {
            window.WaitWhileMinimised();
            last = Clock::now();   // the time away is not game time
            continue;
        }
        auto start = Clock::now();
        float dt = std::chrono::duration<float>(start - last).count();
        last = start;
        // The clamp bounds one step: after a stall of half a second the game moves on by 0.1 s and
        // the rest is dropped.
        TickGuarded(world, std::clamp(dt, 0.0f, 0.1f));   // a frame that throws is one error line; play goes on
        auto spent = Clock::now() - start;
        // A tick that took 5 ms sleeps about 11.7 ms, and one that used up the budget does not
        // sleep at all. The sleep still counts in the next dt, which runs from start to start.
        if (spent < budget) std::this_thread::sleep_for(budget - spent);
    }
    return 0;
}

}  // namespace

// Exit codes: 2 for bad options, a window that cannot be opened or an unreadable driver script; 1
// for a failed start or screenshot. The order of the branches decides between modes: a driver goes
// before a screenshot, and a screenshot before the bot.
int main(int argc, char** argv) {
    std::string error;
    auto parsed = ParseOptions(argc, argv, &error);
    if (!parsed) {
        std::cerr << "busyday: " << error << "\n" << UsageText();
        return 2;
    }
    const Options& o = *parsed;
    if (o.help) {
        std::cout << UsageText() << "\ndriver commands (--driver FILE|-), one per line:\n" << Driver::HelpText();
        return 0;
    }
    // Validating and baking return before a World exists, so they open neither the settings nor a
    // window.
    if (o.validate) return Validate(o.validateDir.empty() ? FindContent(o.contentDir) : o.validateDir);
    if (o.bake) return BakeNavigation(o.validateDir.empty() ? FindContent(o.contentDir) : o.validateDir, std::cout);
    World world;
    SetAdSeed(o.seed);   // the ad stand-ins fill by this seed, so runs repeat
    bool reportsOnStdout = o.driver.has_value() || o.autoplay;
    world.SetLogEcho([reportsOnStdout, verbose = o.verbose](const std::string& line, bool isError) {
        // Driver answers and the bot's report own standard output; the game's lines go to standard error there.
        if (isError) std::cerr << line << "\n";
        else if (!reportsOnStdout) std::cout << line << "\n";
        else if (verbose) std::cerr << line << "\n";
    });
    WindowControls* window = nullptr;
    // The bot is shown in a window when asked to (--window), or by default when there is a display.
    bool botHeadless = o.autoplay && !o.window && !o.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (botHeadless) std::cerr << "busyday: there is no display here; the bot plays headless\n";
    if (!o.headless && !botHeadless) {
        std::string why;
        WindowOptions wo;
        wo.gles = o.gles;
        wo.onNote = [](const std::string& note) { std::cerr << note << "\n"; };
        auto opened = OpenWindowModule(world, wo, &why);
        if (opened) {
            if (!opened->Notes().empty()) std::cerr << opened->Notes();
            // Taken before the move, which leaves opened empty. The world owns the backend from
            // then on, so this pointer is good only while that backend stays set.
            window = opened.get();
            world.SetBackend(std::move(opened));
        } else if (o.autoplay && !o.window) {
            // Opening can fail even when a display variable is set. The bot then goes on with
            // window still null, but with --window the failure ends the program.
            std::cerr << "busyday: " << why << "; the bot plays headless\n";
        } else {
            std::cerr << "busyday: " << why << "\n" << kNoWindowHint;
            return 2;
        }
    }
    // Comes after the backend is set, so the first scene loads with the window already in place.
    if (!Start(world, o)) return 1;

    if (!o.screenshot.empty() && !o.driver) {
        // With 0 frames the picture shows the scene as loaded. A quit request ends the ticking
        // early, but the picture is still taken.
        for (long i = 0; i < o.frames && !world.GetDevice().quitRequested; ++i) world.Tick(o.fixedDt);
        std::string why;
        if (!world.GetBackend().Screenshot(o.screenshot, &why)) {
            std::cerr << "busyday: " << why << "\n";
            return 1;
        }
        std::cout << "wrote " << o.screenshot << " after " << world.Frame() << " frames of scene \"" << world.SceneName() << "\"\n";
        return 0;
    }

    if (o.driver) {
        Driver d(world, o.fixedDt, std::cout);
        if (*o.driver == "-") return d.Run(std::cin);
        std::ifstream in(*o.driver);
        if (!in) {
            std::cerr << "busyday: cannot read driver script " << *o.driver << "\n";
            return 2;
        }
        return d.Run(in);
    }
    if (o.autoplay) {
        AutoplayOptions ao;
        ao.fixedDt = o.fixedDt;
        ao.keysOnly = o.keysOnly;
        if (o.verbose) ao.trace = &std::cerr;
        ao.digest = o.digest;
        if (window) {
            // So that a person can watch: the bot's fixed frames at real-time pace, the window's events between.
            ao.afterFrame = [window, budget = std::chrono::duration<double>(o.fixedDt),
                             next = std::chrono::steady_clock::now()]() mutable {
                window->PumpEvents();
                // The deadline moves by exactly one fixed step, so small oversleeps do not add up.
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget);
                std::this_thread::sleep_until(next);
                // Up to 250 ms behind is made up by frames that do not sleep, as their deadlines
                // have passed. Further behind, the schedule starts again from now instead of
                // rushing through the backlog.
                if (next < std::chrono::steady_clock::now() - std::chrono::milliseconds(250)) next = std::chrono::steady_clock::now();
                return !window->QuitRequested();
            };
        }
        return RunAutoplay(world, ao, std::cout);
    }
    // Real-time play needs a window and no --window option; otherwise a fixed number of fixed
    // steps is run, ended early by a quit from the game or the backend.
    if (window && !o.window) return Play(world, *window);
    for (long i = 0; i < o.frames && !world.GetDevice().quitRequested && !world.GetBackend().QuitRequested(); ++i)
        world.Tick(o.fixedDt);
    // Flushed at once: whoever reads it knows the frames are done, while the process winds down.
    std::cout << "ran " << world.Frame() << " frames; scene " << world.SceneIndex() << " \"" << world.SceneName() << "\"" << std::endl;
    return 0;
}
