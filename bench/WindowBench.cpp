// Frames per second in a 1280 x 720 window on the machine's OpenGL (software rendering on a virtual
// display when there is no screen): a window that only clears, and the gameplay fixture scene (a
// market level of about the size of a story level, the mother walking) with the game's own time per
// frame (scripts, runtime, physics) and its drawing time reported apart.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "platform/backend/VirtualDisplay.h"
#include "platform/backend/WindowBackend.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

// One private display for all window benchmarks, so figures do not depend on the desktop.
bool EnsureDisplay(benchmark::State& state) {
    static std::string why;
    static std::unique_ptr<VirtualDisplay> display = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto d = VirtualDisplay::Start(1280, 720, &why);
        if (d) d->Use();
        return d;
    }();
    if (!display && !std::getenv("DISPLAY")) {
        state.SkipWithError(("no display: " + why).c_str());
        return false;
    }
    return true;
}

std::unique_ptr<World> OpenWorld(benchmark::State& state, bool clearOnly, const char* scene) {
    auto w = std::make_unique<World>();
    WindowOptions options;
    options.vsync = false;
    options.clearOnly = clearOnly;
    std::string why;
    auto window = WindowBackend::Open(*w, options, &why);
    if (!window) {
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    w->SetBackend(std::move(window));
    if (scene) {
        auto content = JsonContent::Open(std::string(BUSYDAY_SOURCE_DIR) + "/tests/fixtures/window");
        w->SetSceneSource(content);
        w->LoadSceneNow(content->SceneIndex(scene));
    }
    return w;
}

void Run(benchmark::State& state, bool clearOnly, const char* scene) {
    if (!EnsureDisplay(state)) return;
    auto w = OpenWorld(state, clearOnly, scene);
    if (!w) return;
    auto& window = static_cast<WindowBackend&>(w->GetBackend());
    w->GetInput().Press(Key::W);   // the mother walks: physics and scripts have work every frame
    for (int i = 0; i < 10; ++i) w->Tick(1 / 60.f);   // text and shader caches warm
    double game = 0, draw = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        window.PumpEvents();
        w->Tick(1 / 60.f);
        double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        draw += window.LastDrawSeconds();
        game += frame - window.LastDrawSeconds();
    }
    double n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["game_ms"] = 1000 * game / n;
    state.counters["draw_ms"] = 1000 * draw / n;
    if (scene) {
        int renderers = 0;
        for (MeshRenderer* r : w->FindObjectsOfType<MeshRenderer>()) renderers += r->Enabled();
        state.counters["renderers"] = renderers;
    }
}

void BM_WindowClearOnly(benchmark::State& state) { Run(state, true, nullptr); }
void BM_WindowGameplayScene(benchmark::State& state) { Run(state, false, "Level"); }
void BM_WindowMainMenu(benchmark::State& state) { Run(state, false, "Menu"); }

BENCHMARK(BM_WindowClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowGameplayScene)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_WindowMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
}  // namespace bd
