#pragma once
// Opens the desktop window through the window module (libbusyday_window.so beside the executable),
// loaded the first time a window is wanted, so that a headless run never loads SDL and its libraries.
#include <memory>
#include <string>

#include "platform/backend/WindowControls.h"

namespace bd {

// As WindowBackend::Open; also nullptr, with the reason, when the module cannot be loaded.
class World;
struct WindowOptions;

std::unique_ptr<WindowControls> OpenWindowModule(World& world, const WindowOptions& options, std::string* why);

}  // namespace bd
