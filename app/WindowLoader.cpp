/*
 * Resolves the window module's entry point on first use and opens windows through it; later calls
 * reuse the pointer.
 */
#include "app/WindowLoader.h"

#include <dlfcn.h>

#include <filesystem>

#include "platform/backend/WindowBackend.h"

namespace bd {

std::unique_ptr<WindowControls> OpenWindowModule(World& world, const WindowOptions& options, std::string* why) {
    using Open = WindowControls* (*)(World*, const WindowOptions*, std::string*);
    // Set only when both the load and the lookup succeed, so after a failure the next call tries
    // again.
    static Open open = nullptr;
    if (!open) {
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        // Sought beside the executable whatever the working directory is, which serves only when
        // the link cannot be read.
        const std::string path = (ec ? std::filesystem::path(".") : exe.parent_path()) / "libbusyday_window.so";
        // Kept loaded for the life of the process: the window's code runs until the end.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            if (why) *why = std::string("cannot load the window module: ") + dlerror();
            return nullptr;
        }
        open = reinterpret_cast<Open>(dlsym(module, "busyday_open_window"));
        if (!open) {
            if (why) *why = path + " has no window entry point";
            return nullptr;
        }
    }
    // The raw pointer passes into the caller's ownership here.
    return std::unique_ptr<WindowControls>(open(&world, &options, why));
}

}  // namespace bd
