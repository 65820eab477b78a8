#pragma once
// A baked navigation mesh and the path queries agents run on it. Geometry comes in as world-space
// boxes; the conversion to the navigation library's own frame happens inside the source file only.
// Main thread only: one query object per mesh is reused by every call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace bd {

// One box of level geometry. Walkable boxes are ground agents stand on (their upward faces, within
// the slope limit); the others are obstacles: everything they cover is cut out of the mesh.
struct NavBox {
    Vec3 center;
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    Quat rotation;
    bool walkable = true;
};

// How the mesh is baked: one agent size for the whole mesh, in metres and degrees.
struct NavBakeSettings {
    float cellSize = 0.25f;           // horizontal voxel size
    float cellHeight = 0.2f;          // vertical voxel size
    float agentRadius = 0.5f;         // the mesh keeps this far from walls and obstacles
    float agentHeight = 2.0f;         // lower overhangs are not walkable
    float agentMaxClimb = 0.4f;       // steps up to this height are walkable
    float agentMaxSlope = 45.0f;      // steeper faces are not walkable
    float minRegionSize = 2.0f;       // islands smaller than this many metres across are dropped
    float mergeRegionSize = 5.0f;     // regions smaller than this merge with neighbours
    float maxEdgeLength = 12.0f;
    float maxSimplificationError = 1.3f;   // in cells
    float detailSampleDistance = 6.0f;     // in cells
    float detailSampleMaxError = 1.0f;     // in cell heights
};

// Mirrors the agent's reported status: complete, reaches only the nearest reachable point, or none.
enum class NavPathStatus : int { Complete = 0, Partial = 1, Invalid = 2 };

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;   // world space, from the start point to the reachable end point
    float Length() const;
};

class NavMesh {
public:
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavBakeSettings& Settings() const { return settings_; }
    int PolygonCount() const;

    // The nearest point on the mesh within halfExtents of p (a box search), or nothing. Points this
    // class hands out lie on the walkable faces themselves.
    std::optional<Vec3> NearestPoint(Vec3 p, Vec3 halfExtents) const;
    // The height of the walkable face at p's x and z that lies within `reach` of p.y (the highest,
    // if several do), or nothing; exact, unlike the mesh's own heights, which sit up to a voxel high.
    std::optional<float> SurfaceHeight(Vec3 p, float reach) const;
    // The straight path from the mesh point nearest `from` towards `to`. When `to` cannot be
    // reached (another island, inside an obstacle, off the mesh) the path ends at the nearest
    // reachable point and is Partial; Invalid only when `from` is not near the mesh at all.
    NavPath FindPath(Vec3 from, Vec3 to) const;
    // The packed tile the mesh was made from: what a baked file stores.
    std::vector<unsigned char> TileData() const;

private:
    struct Impl;
    friend struct NavMeshBaker;
    NavMesh(std::unique_ptr<Impl> impl, NavBakeSettings settings);
    std::unique_ptr<Impl> impl_;
    NavBakeSettings settings_;
};

struct NavBakeResult {
    std::shared_ptr<const NavMesh> mesh;   // empty on failure
    std::string error;                     // why, when it failed
    bool fromCache = false;
    bool fromFile = false;                 // read from a baked file whose hash matched
};

// Bakes a mesh, or hands back the one already baked from the same boxes and settings in this
// process (keyed by their content, so a second load of the same scene costs no bake).
NavBakeResult BakeNavMesh(const std::vector<NavBox>& boxes, const NavBakeSettings& settings = {});
// Always bakes, and leaves the cache alone.
NavBakeResult BakeNavMeshUncached(const std::vector<NavBox>& boxes, const NavBakeSettings& settings = {});
// Rebuilds a mesh from tile data written earlier for exactly these boxes and settings (the caller
// has checked that with NavInputHash); the exact surfaces are worked out from the boxes again.
NavBakeResult NavMeshFromTileData(const std::vector<NavBox>& boxes, const NavBakeSettings& settings,
                                  const unsigned char* data, size_t size);
// The process cache that BakeNavMesh uses, for meshes that come from elsewhere (a baked file).
std::shared_ptr<const NavMesh> CachedNavMesh(const std::vector<NavBox>& boxes, const NavBakeSettings& settings);
void CacheNavMesh(const std::vector<NavBox>& boxes, const NavBakeSettings& settings, std::shared_ptr<const NavMesh> mesh);
// What a bake depends on, as one number: the boxes in order, the settings and the baker's version.
uint64_t NavInputHash(const std::vector<NavBox>& boxes, const NavBakeSettings& settings);
uint64_t NavHashBytes(const unsigned char* bytes, size_t size, uint64_t seed = 1469598103934665603ull);
// Bakes actually run in this process (cache hits do not count).
int NavMeshBakeCount();
void ClearNavMeshCache();

}  // namespace bd
