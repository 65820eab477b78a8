// A settings file as a damaged disk could leave it: the input is the store's file, optionally
// followed by a line "#wal" and its write-ahead log. Opening never crashes, and whatever the file
// held, a value the store committed reads back from the file it left.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/SettingsStore.h"
#include "tests/fuzz/FuzzSupport.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fs::path dir = bd::fuzz::Scratch() / "store";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::string path = (dir / "settings.db").string();
    auto [db, wal] = bd::fuzz::SplitAt(data, size, "\n#wal\n");
    bd::fuzz::WriteFile(path, db);
    if (!wal.empty()) bd::fuzz::WriteFile(path + "-wal", wal);

    bool committed = false;
    {
        bd::SettingsStore store(path, [](const std::string&) {});
        for (const auto& [key, value] : store.All()) store.GetInt(key, value);
        store.SetInt("FuzzProbe", store.GetInt("FuzzProbe") + 1);
        int want = store.GetInt("FuzzProbe");
        store.EndFrame();
        committed = store.DiskWrites() > 0 && !store.Path().empty();
        if (committed) {
            bd::SettingsStore again(path, [](const std::string&) {});
            if (again.GetInt("FuzzProbe") != want) std::abort();   // a committed value was lost
        }
    }
    return 0;
}
