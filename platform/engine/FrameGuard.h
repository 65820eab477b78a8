#pragma once
// The error boundary of a frame loop that has no driver to report to (the window's play loop).
namespace bd {

class World;

// Runs one frame. An exception escaping it becomes one error line of the world and the loop goes
// on; a scene that failed to load has left the current one as it was. False when the frame threw.
bool TickGuarded(World& world, float unscaledDt);

}  // namespace bd
