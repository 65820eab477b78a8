#include "platform/engine/HttpClient.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

namespace bd {

namespace {

constexpr const char* kModuleName = "libbusyday_web.so";

struct ModuleState {
    std::mutex mutex;
    std::string path;                  // set by SetWebModulePath; empty: the usual places
    std::string loadedFrom;            // the path `entry` came from
    HttpClientEntry entry = nullptr;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

std::string ModulePath(const std::string& chosen) {
    if (!chosen.empty()) return chosen;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = exe.parent_path() / kModuleName;
        if (fs::exists(beside, ec)) return beside.string();
    }
#ifdef BUSYDAY_MODULE_DIR
    // Test and tool programs of a build sit in folders of their own, away from the module.
    return (fs::path(BUSYDAY_MODULE_DIR) / kModuleName).string();
#else
    return (exe.parent_path() / kModuleName).string();
#endif
}

}  // namespace

void SetWebModulePath(const std::string& path) {
    ModuleState& s = State();
    std::lock_guard lock(s.mutex);
    s.path = path;
}

std::unique_ptr<HttpClient> LoadHttpClient(std::string* why) {
    ModuleState& s = State();
    std::lock_guard lock(s.mutex);
    const std::string path = ModulePath(s.path);
    if (!s.entry || s.loadedFrom != path) {
        // Kept loaded for the life of the process: clients made from it may live until the end.
        void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!module) {
            if (why) *why = std::string("cannot load the web module: ") + dlerror();
            return nullptr;
        }
        auto entry = reinterpret_cast<HttpClientEntry>(dlsym(module, kHttpClientEntry));
        if (!entry) {
            if (why) *why = "the web module " + path + " has no entry point " + kHttpClientEntry;
            return nullptr;
        }
        s.entry = entry;
        s.loadedFrom = path;
    }
    std::unique_ptr<HttpClient> client(s.entry());
    if (!client && why) *why = "the web module " + path + " could not start its client";
    return client;
}

}  // namespace bd
