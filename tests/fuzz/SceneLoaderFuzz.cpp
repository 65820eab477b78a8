// Scene files as a level designer could mistype them: validated, then (when valid) loaded and run
// for a few frames. The input is a scene file, optionally followed by a line "#template" and a
// template it may use as {"template": "fuzz"}; the shipped templates are there too.
#include <cstdint>
#include <filesystem>

#include "platform/engine/FrameGuard.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

namespace {

const fs::path& ContentDir() {
    static const fs::path dir = [] {
        fs::path d = bd::fuzz::Scratch() / "content";
        fs::path shipped = fs::path(BUSYDAY_SOURCE_DIR_FOR_TESTS) / "content";
        fs::create_directories(d / "scenes");
        fs::copy(shipped / "templates", d / "templates", fs::copy_options::recursive);
        if (fs::exists(shipped / "assets.json")) fs::copy_file(shipped / "assets.json", d / "assets.json");
        bd::fuzz::WriteFile(d / "build.json", R"({"scenes": [{"name": "Fuzz", "file": "scenes/fuzz.json"}]})");
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& dir = ContentDir();
    auto [scene, tmpl] = bd::fuzz::SplitAt(data, size, "\n#template\n");
    bd::fuzz::WriteFile(dir / "scenes/fuzz.json", scene);
    std::error_code ec;
    if (tmpl.empty()) fs::remove(dir / "templates/fuzz.json", ec);
    else bd::fuzz::WriteFile(dir / "templates/fuzz.json", tmpl);

    std::shared_ptr<bd::JsonContent> content;
    try {
        content = bd::JsonContent::Open(dir.string());
    } catch (const bd::ContentError&) {
        return 0;
    }
    if (!content->ValidateAll().empty()) return 0;
    bd::World world;
    world.GetDevice().internetReachable = false;   // scripts that fetch fail at once instead of waiting
    world.SetSceneSource(content);
    world.LoadSceneNow(0);
    for (int i = 0; i < 5; ++i) bd::TickGuarded(world, 1 / 60.0f);
    return 0;
}
