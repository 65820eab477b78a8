// Frames per second in a 1280 x 720 window on the machine's OpenGL (software rendering on a virtual
// display when there is no screen): a window that only clears, the real main menu, the real gameplay
// scene at level 1 after "Let's go" and at the market in the middle of level 4's shopping (the
// busiest view), and the fixture scenes. Each reports draw calls per frame, drawing time, the game's
// own time per frame (scripts, runtime, physics) and the frame's ratio to the clear-only frame (the
// clear-only benchmark runs first). Last, the time from opening the window to the first frame drawn.
// The menu idles as a player leaves it (no key held, the device's clock running); in the levels the
// mother walks (until a paused view stops her).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/backend/VirtualDisplay.h"
#include "platform/backend/WindowBackend.h"
#include "platform/engine/Button.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {
namespace {

const std::string kContent = std::string(BUSYDAY_SOURCE_DIR) + "/content";
const std::string kFixtures = std::string(BUSYDAY_SOURCE_DIR) + "/tests/fixtures/window";

double clearOnlyMs = 0, clearOnlyCpuMs = 0;   // set by the clear-only benchmark, read by the others' ratios

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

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

// How a view is set up once its scene is loaded.
enum class View { None, Fixture, Menu, Level1, Level1Paused, Market };

void PressIfThere(World& w, const std::string& path) {
    if (SceneObject* o = w.FindPath(path))
        if (Button* b = o->GetComponent<Button>(); b && CanPress(*b)) b->Click();
}

// The savings a row keeps on; the rows that turn one off show what it saves.
struct Savings {
    bool skipCovered = true;   // the scene not shaded under opaque UI
    bool keepPicture = true;   // an unchanged frame shown from the kept picture
};

std::unique_ptr<World> OpenWorld(benchmark::State& state, bool clearOnly, View view, const char* scene, Savings savings) {
    auto w = std::make_unique<World>();
    WindowOptions options;
    options.vsync = false;
    options.clearOnly = clearOnly;
    options.skipCoveredScene = savings.skipCovered;
    options.keepPicture = savings.keepPicture;
    std::string why;
    auto window = WindowBackend::Open(*w, options, &why);
    if (!window) {
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    w->SetBackend(std::move(window));
    if (view == View::None) return w;
    auto content = JsonContent::Open(view == View::Fixture ? kFixtures : kContent);
    w->SetSceneSource(content);
    if (view == View::Level1 || view == View::Level1Paused) w->Settings().SetInt("SelectedLevel", 0);
    if (view == View::Market) w->Settings().SetInt("SelectedLevel", 3);
    w->LoadSceneNow(content->SceneIndex(scene));
    if (view == View::Level1 || view == View::Level1Paused || view == View::Market) {
        for (int i = 0; i < 3; ++i) w->Tick(1 / 60.f);
        PressIfThere(*w, "Canvas/Objectives/OK");   // "Let's go": the clock runs
        if (view == View::Market) {
            // Inside the market's entrance with the cart, walking in between the shelves towards the back.
            SceneObject* mother = w->FindPath("Mother");
            SceneObject* rig = w->FindPath("TPCam");
            if (mother && rig) {
                mother->SetPosition({73, 0.2f, 28});
                mother->SetRotation(Quat::Identity());
                rig->SetPosition(mother->Position());
                rig->SetRotation(Quat::Euler(12, 0, 0));
            }
        }
    }
    return w;
}

void Run(benchmark::State& state, bool clearOnly, View view, const char* scene, Savings savings = {}) {
    if (!EnsureDisplay(state)) return;
    auto w = OpenWorld(state, clearOnly, view, scene, savings);
    if (!w) return;
    auto& window = static_cast<WindowBackend&>(w->GetBackend());
    if (view != View::Menu) w->GetInput().Press(Key::W);   // the mother walks: physics and scripts have work every frame
    // Text and shader caches warm; in the levels the follow camera settles behind the mother.
    bool level = view == View::Level1 || view == View::Level1Paused || view == View::Market;
    for (int i = 0; i < (level ? 60 : 10); ++i) w->Tick(1 / 60.f);
    if (view == View::Level1Paused) PressIfThere(*w, "Canvas/PauseButton");   // she stops mid-stride under the pause panel
    int renderers = 0;
    for (MeshRenderer* r : w->FindObjectsOfType<MeshRenderer>()) renderers += r->Enabled();
    // A view that draws nothing would time a bare clear and pass for a fast one.
    if (view != View::None && (renderers == 0 || window.LastDrawCalls() == 0)) {
        std::string why = std::string("scene \"") + scene + "\" drew nothing (" + std::to_string(renderers) +
                          " renderers, " + std::to_string(window.LastDrawCalls()) + " draw calls) from " +
                          (view == View::Fixture ? kFixtures : kContent);
        state.SkipWithError(why.c_str());
        return;
    }
    double game = 0, draw = 0, calls = 0, made = 0;
    int64_t keptBefore = window.KeptFramesShown();
    double cpuStart = ProcessCpuSeconds();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        window.PumpEvents();
        w->Tick(1 / 60.f);
        double frame = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        draw += window.LastDrawSeconds();
        game += frame - window.LastDrawSeconds();
        calls += window.LastDrawCalls();
        made += window.LastFrameKept() ? 0 : window.LastDrawCalls();
    }
    double n = static_cast<double>(state.iterations());
    double cpuMs = 1000 * (ProcessCpuSeconds() - cpuStart) / n;
    if (clearOnly) clearOnlyCpuMs = cpuMs;
    // Processor time of every thread (the software renderer's included) per frame: on a shared
    // machine it moves less with the load than the frame's wall time does.
    state.counters["cpu_ms"] = cpuMs;
    if (clearOnlyCpuMs > 0 && !clearOnly) state.counters["x_clear_cpu"] = cpuMs / clearOnlyCpuMs;
    double frameMs = 1000 * (game + draw) / n;
    if (clearOnly) clearOnlyMs = frameMs;
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["game_ms"] = 1000 * game / n;
    state.counters["draw_ms"] = 1000 * draw / n;
    state.counters["draw_calls"] = calls / n;   // the calls each frame's picture is made of
    state.counters["calls_made"] = made / n;    // of those, made: none when the kept picture is shown
    state.counters["kept"] = static_cast<double>(window.KeptFramesShown() - keptBefore) / n;
    if (clearOnlyMs > 0 && !clearOnly) state.counters["x_clear"] = frameMs / clearOnlyMs;
    if (view != View::None) state.counters["renderers"] = renderers;
}

void BM_WindowClearOnly(benchmark::State& state) { Run(state, true, View::None, nullptr); }
void BM_WindowMainMenu(benchmark::State& state) { Run(state, false, View::Menu, "MainMenu"); }
void BM_WindowLevel1(benchmark::State& state) { Run(state, false, View::Level1, "GamePlay"); }
void BM_WindowMarket(benchmark::State& state) { Run(state, false, View::Market, "GamePlay"); }
// The same views with the scene shaded under the opaque UI too, to see what skipping it saves (the
// menu drawn every frame: shown from its kept picture it would not shade anything).
void BM_WindowMainMenuAllShaded(benchmark::State& state) { Run(state, false, View::Menu, "MainMenu", {false, false}); }
void BM_WindowLevel1AllShaded(benchmark::State& state) { Run(state, false, View::Level1, "GamePlay", {false, true}); }
void BM_WindowMarketAllShaded(benchmark::State& state) { Run(state, false, View::Market, "GamePlay", {false, true}); }
// The menu drawn every frame, to see what showing the kept picture saves.
void BM_WindowMainMenuNotKept(benchmark::State& state) { Run(state, false, View::Menu, "MainMenu", {true, false}); }
// A paused level: the house clock's second hand follows the device's clock to the millisecond, so
// the picture changes every frame and is drawn every frame.
void BM_WindowLevel1Paused(benchmark::State& state) { Run(state, false, View::Level1Paused, "GamePlay"); }
void BM_WindowFixtureLevel(benchmark::State& state) { Run(state, false, View::Fixture, "Level"); }
void BM_WindowFixtureMenu(benchmark::State& state) { Run(state, false, View::Fixture, "Menu"); }

// From opening the window (sound included, on the machine's own audio driver, as a player starts
// the game) to the first frame of the main menu on screen.
void BM_WindowStartToFirstFrame(benchmark::State& state) {
    if (!EnsureDisplay(state)) return;
    std::string driver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
    unsetenv("SDL_AUDIODRIVER");
    auto content = JsonContent::Open(kContent);
    for (auto _ : state) {
        auto w = std::make_unique<World>();
        auto start = std::chrono::steady_clock::now();
        WindowOptions options;
        options.vsync = false;
        std::string why;
        auto window = WindowBackend::Open(*w, options, &why);
        if (!window) {
            state.SkipWithError(why.c_str());
            break;
        }
        w->SetBackend(std::move(window));
        w->SetSceneSource(content);
        w->LoadSceneNow(content->SceneIndex("MainMenu"));
        w->Tick(1 / 60.f);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    if (!driver.empty()) setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
}

BENCHMARK(BM_WindowClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowMainMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowLevel1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_WindowMarket)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_WindowMainMenuNotKept)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowLevel1Paused)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowMainMenuAllShaded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowLevel1AllShaded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_WindowMarketAllShaded)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_WindowFixtureLevel)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowFixtureMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowStartToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
}  // namespace bd
