// busyday: plays in a window, runs headless (optionally as a driver), or validates content.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Driver.h"
#include "app/Options.h"
#include "app/Reachability.h"
#include "platform/engine/AppConfig.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace fs = std::filesystem;
using namespace bd;

namespace {

std::string FindContent(const std::string& given) {
    if (!given.empty()) return given;
    if (fs::exists("content/build.json")) return "content";
    return std::string(BUSYDAY_SOURCE_DIR) + "/content";
}

int Validate(const std::string& dir) {
    try {
        auto content = JsonContent::Open(dir);
        auto problems = content->ValidateAll();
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
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(dbPath + suffix, ec);
    }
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
    LoadAppConfig(world, contentDir);
    world.GetDevice().internetReachable = HasDefaultRoute();   // the driver's `online` overrides it

    int first = 0;
    if (!o.scene.empty()) {
        bool numeric = std::all_of(o.scene.begin(), o.scene.end(), ::isdigit);
        first = numeric ? std::stoi(o.scene) : content->SceneIndex(o.scene);
        if (first < 0 || first >= content->SceneCount()) {
            std::cerr << "busyday: no scene " << o.scene << " in the build\n";
            return false;
        }
    }
    if (content->SceneCount() == 0) {
        std::cerr << "busyday: the build list of " << contentDir << " has no scenes\n";
        return false;
    }
    world.LoadSceneNow(first);
    if (world.SceneIndex() != first) {
        std::cerr << "busyday: scene " << first << " could not be loaded\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto parsed = ParseOptions(argc, argv, &error);
    if (!parsed) {
        std::cerr << "busyday: " << error << "\n" << UsageText();
        return 2;
    }
    const Options& o = *parsed;
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }
    if (o.validate) return Validate(o.validateDir.empty() ? FindContent(o.contentDir) : o.validateDir);
    if (!o.headless) {
        std::cerr << "busyday: this build has no window yet; run it with --headless (see --help)\n";
        return 2;
    }

    World world;
    bool driver = o.driver.has_value();
    world.SetLogEcho([driver, verbose = o.verbose](const std::string& line, bool isError) {
        // Driver answers own standard output; the game's lines go to standard error there.
        if (isError) std::cerr << line << "\n";
        else if (!driver) std::cout << line << "\n";
        else if (verbose) std::cerr << line << "\n";
    });
    if (!Start(world, o)) return 1;

    if (driver) {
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
        std::cerr << "busyday: the autoplay bot arrives with the story content\n";
        return 2;
    }
    for (long i = 0; i < o.frames && !world.GetDevice().quitRequested; ++i) world.Tick(static_cast<float>(o.fixedDt));
    std::cout << "ran " << world.Frame() << " frames; scene " << world.SceneIndex() << " \"" << world.SceneName() << "\"\n";
    return 0;
}
