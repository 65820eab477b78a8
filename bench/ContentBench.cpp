// Checking a scene file grows with its objects, not with their square: the time per object of
// validating flat scenes of 10,000 to 160,000 objects stays level.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/SceneLoader.h"

namespace {

namespace fs = std::filesystem;

void BM_ValidateFlatScene(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    fs::path dir = fs::temp_directory_path() / ("busyday-bench-content-" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "A", "file": "scenes/a.json"}]})";
    {
        std::ofstream scene(dir / "scenes/a.json");
        scene << R"({"objects": [)";
        for (int i = 0; i < n; ++i) scene << (i ? ", " : "") << R"({"name": "O)" << i << R"(", "position": [1, 2, 3]})";
        scene << "]}";
    }
    for (auto _ : state) {
        auto content = bd::JsonContent::Open(dir.string());
        benchmark::DoNotOptimize(content->ValidateAll());
    }
    state.SetItemsProcessed(state.iterations() * n);
    fs::remove_all(dir);
}
BENCHMARK(BM_ValidateFlatScene)->Arg(10000)->Arg(40000)->Arg(160000)->Unit(benchmark::kMillisecond);

}  // namespace
