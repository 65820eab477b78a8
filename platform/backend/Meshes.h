#pragma once
// The built-in mesh shapes as triangle lists, in the object's own space (Y up, Z forward, X right).
// Sizes, before the object's scale: box 1 x 1 x 1; sphere 1 across; cylinder and capsule 1 across
// and 2 tall along Y (like the capsule collider's defaults); plane 1 x 1 on XZ facing up. All are
// centred on the origin, so a scene's composite models put their parts by position and scale alone.
#include <cstdint>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Renderer.h"

namespace bd {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;   // unit length, pointing out of the shape
};

// Half the shape's size along X, Y, Z before scaling.
Vec3 MeshHalfExtent(MeshKind kind);

// How finely round shapes are divided: Far halves the segments and rings, for shapes so far away
// that their outline is a few pixels long. Boxes and planes are the same at both.
enum class MeshDetail { Full, Far };

// Three vertices per triangle, wound clockwise seen from outside (the left-handed frame's front).
std::vector<MeshVertex> BuildMesh(MeshKind kind, MeshDetail detail = MeshDetail::Full);

// The same triangles with each distinct vertex once: a GPU (or a software rasteriser) shades a
// shared vertex once instead of once per triangle.
struct IndexedMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;   // three per triangle, in BuildMesh's order
};
IndexedMesh BuildIndexedMesh(MeshKind kind, MeshDetail detail = MeshDetail::Full);

}  // namespace bd
