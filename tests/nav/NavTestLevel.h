#pragma once
// A small level shared by the navigation tests, seen from above (Z forward, X right):
//
//   ground 40 x 40 m around the origin, its top at y = 0
//   a wall across the middle: x in -6..6, z in -0.5..0.5, 3 m high (an obstacle)
//   a pillar: x in 8..12, z in 8..12, 3 m high (an obstacle)
//   an island 8 x 8 m around (40, 0, 0), 16 m of nothing away from the ground's edge
#include <vector>

#include "platform/nav/NavMesh.h"

namespace bd::navtest {

inline NavBox Ground(Vec3 topCenter, float halfX, float halfZ) {
    return {{topCenter.x, topCenter.y - 0.5f, topCenter.z}, {halfX, 0.5f, halfZ}, Quat::Identity(), true};
}

inline NavBox Obstacle(Vec3 center, Vec3 halfExtents) { return {center, halfExtents, Quat::Identity(), false}; }

inline const NavBox kWall = Obstacle({0, 1.5f, 0}, {6, 1.5f, 0.5f});
inline const NavBox kPillar = Obstacle({10, 1.5f, 10}, {2, 1.5f, 2});

inline std::vector<NavBox> Level() {
    return {Ground({0, 0, 0}, 20, 20), kWall, kPillar, Ground({40, 0, 0}, 4, 4)};
}

// Inside the box's footprint, seen from above (the obstacles here are not rotated).
inline bool InsideFootprint(const NavBox& b, Vec3 p) {
    return p.x > b.center.x - b.halfExtents.x && p.x < b.center.x + b.halfExtents.x &&
           p.z > b.center.z - b.halfExtents.z && p.z < b.center.z + b.halfExtents.z;
}

}  // namespace bd::navtest
