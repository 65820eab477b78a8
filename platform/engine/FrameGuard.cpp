/*
 * Wraps one world tick in two handlers: a standard exception lends its own text to the error line,
 * anything else can only be reported as unknown.
 */
#include "platform/engine/FrameGuard.h"

#include <exception>
#include <string>

#include "platform/engine/World.h"

namespace bd {

bool TickGuarded(World& world, float unscaledDt) {
    try {
        world.Tick(unscaledDt);
        return true;
    } catch (const std::exception& e) {
        world.Error("error in frame " + std::to_string(world.Frame()) + ": " + e.what());
    } catch (...) {
        world.Error("error in frame " + std::to_string(world.Frame()) + ": an unknown exception");
    }
    return false;
}

}  // namespace bd
