#pragma once
// One line of the state at the end of a story level, for comparing two builds of the game (the
// desktop and the arm64 one) over the same headless run: same seed, same frame time.
#include <string>

namespace bd {

class World;

// "digest level N: completed, 16.617 s, frame 1234, mother (x, y, z), car (x, y, z), settings K=V ..."
// Positions in metres rounded to millimetres (a missing object prints "none"); settings sorted by key.
std::string StoryDigest(World& world, int level, bool completed, double levelSeconds);

}  // namespace bd
