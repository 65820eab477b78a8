#include "platform/nav/NavMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "DetourCommon.h"
#include "DetourNavMesh.h"
#include "DetourNavMeshBuilder.h"
#include "DetourNavMeshQuery.h"
#include "Recast.h"

namespace bd {

namespace {

// Our frame is left-handed (Z forward); the library's is right-handed with the same Y up and X
// right, so crossing the boundary mirrors Z. Mirroring flips triangle winding, which is why the
// box faces below are wound from their outward normals rather than from a fixed corner order.
void ToLib(Vec3 v, float* out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}
Vec3 FromLib(const float* p) { return {p[0], p[1], -p[2]}; }

constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxPathPolys = 512;
constexpr int kMaxCorners = 256;
constexpr int kQueryNodes = 4096;

struct Triangles {
    std::vector<float> verts;   // library frame
    std::vector<int> tris;
    std::vector<unsigned char> areas;
};

// Twelve triangles per box, each wound so that its library-frame normal (e1 x e2, the one the
// slope test uses) points out of the box. Obstacles keep the null area on every face.
void AddBox(rcContext& ctx, const NavBox& box, float maxSlope, Triangles& out) {
    const int base = static_cast<int>(out.verts.size() / 3);
    const Quat rot = box.rotation.Normalized();
    for (int i = 0; i < 8; ++i) {
        Vec3 local{(i & 1) ? box.halfExtents.x : -box.halfExtents.x, (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                   (i & 4) ? box.halfExtents.z : -box.halfExtents.z};
        float p[3];
        ToLib(box.center + rot * local, p);
        out.verts.insert(out.verts.end(), p, p + 3);
    }
    struct Face {
        int c[4];
        Vec3 outward;
    };
    static const Face faces[6] = {
        {{0, 2, 6, 4}, Vec3::Left()},  {{1, 3, 7, 5}, Vec3::Right()},   {{0, 1, 5, 4}, Vec3::Down()},
        {{2, 3, 7, 6}, Vec3::Up()},    {{0, 1, 3, 2}, Vec3::Back()},    {{4, 5, 7, 6}, Vec3::Forward()},
    };
    const size_t firstTri = out.tris.size() / 3;
    for (const Face& f : faces) {
        float outward[3];
        ToLib(rot * f.outward, outward);
        for (int t = 0; t < 2; ++t) {
            int a = f.c[0], b = f.c[t + 1], c = f.c[t + 2];
            const float* va = &out.verts[(base + a) * 3];
            const float* vb = &out.verts[(base + b) * 3];
            const float* vc = &out.verts[(base + c) * 3];
            float e0[3], e1[3], n[3];
            for (int k = 0; k < 3; ++k) e0[k] = vb[k] - va[k], e1[k] = vc[k] - va[k];
            n[0] = e0[1] * e1[2] - e0[2] * e1[1];
            n[1] = e0[2] * e1[0] - e0[0] * e1[2];
            n[2] = e0[0] * e1[1] - e0[1] * e1[0];
            if (n[0] * outward[0] + n[1] * outward[1] + n[2] * outward[2] < 0) std::swap(b, c);
            out.tris.insert(out.tris.end(), {base + a, base + b, base + c});
            out.areas.push_back(RC_NULL_AREA);
        }
    }
    if (box.walkable) {
        rcMarkWalkableTriangles(&ctx, maxSlope, out.verts.data(), static_cast<int>(out.verts.size() / 3),
                                &out.tris[firstTri * 3], 12, &out.areas[firstTri]);
    }
}

template <class T, void (*Free)(T*)>
struct LibDeleter {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, LibDeleter<rcHeightfield, rcFreeHeightField>>;
using CompactPtr = std::unique_ptr<rcCompactHeightfield, LibDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, LibDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, LibDeleter<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, LibDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

int bakeCount = 0;

// The cache key is the full input, so a hash collision can never hand back the wrong mesh.
std::vector<float> CacheKey(const std::vector<NavBox>& boxes, const NavBakeSettings& s) {
    std::vector<float> key = {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb,
                              s.agentMaxSlope, s.minRegionSize, s.mergeRegionSize, s.maxEdgeLength,
                              s.maxSimplificationError, s.detailSampleDistance, s.detailSampleMaxError};
    key.reserve(key.size() + boxes.size() * 11);
    for (const NavBox& b : boxes)
        key.insert(key.end(), {b.center.x, b.center.y, b.center.z, b.halfExtents.x, b.halfExtents.y, b.halfExtents.z,
                               b.rotation.x, b.rotation.y, b.rotation.z, b.rotation.w, b.walkable ? 1.0f : 0.0f});
    return key;
}

uint64_t Hash(const std::vector<float>& key) {
    return NavHashBytes(reinterpret_cast<const unsigned char*>(key.data()), key.size() * sizeof(float));
}

// Raised whenever the baking steps below change what they make from the same input, so that baked
// files written by an older build count as stale.
constexpr uint64_t kBakeVersion = 1;

// Rasterising keeps only surfaces, so a box is a hollow shell: without this the ground under an
// obstacle, or the inside of a thick platform, would come out as walkable floor. A span is buried
// in a walkable box when its floor and the point a step above it are both inside (a voxelised top
// face sits just above the box, so it stays open); an obstacle closes every span whose floor or
// the point a step above it is inside. Works the same for boxes turned any way.
void MarkSolidInsides(const std::vector<NavBox>& boxes, const NavBakeSettings& s, const rcConfig& cfg,
                      rcCompactHeightfield& chf) {
    for (const NavBox& b : boxes) {
        const Quat rot = b.rotation.Normalized(), inv = rot.Inverse();
        const Vec3 h = b.halfExtents;
        auto inside = [&](Vec3 p) {
            const Vec3 l = inv * (p - b.center);
            return std::fabs(l.x) < h.x && std::fabs(l.y) < h.y && std::fabs(l.z) < h.z;
        };
        float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};   // library x, z
        for (int i = 0; i < 8; ++i) {
            float p[3];
            ToLib(b.center + rot * Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z}, p);
            lo[0] = std::min(lo[0], p[0]), lo[1] = std::min(lo[1], p[2]);
            hi[0] = std::max(hi[0], p[0]), hi[1] = std::max(hi[1], p[2]);
        }
        const int x0 = std::max(0, static_cast<int>((lo[0] - cfg.bmin[0]) / cfg.cs));
        const int x1 = std::min(chf.width - 1, static_cast<int>((hi[0] - cfg.bmin[0]) / cfg.cs));
        const int z0 = std::max(0, static_cast<int>((lo[1] - cfg.bmin[2]) / cfg.cs));
        const int z1 = std::min(chf.height - 1, static_cast<int>((hi[1] - cfg.bmin[2]) / cfg.cs));
        const Vec3 step{0, s.agentMaxClimb, 0};
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const rcCompactCell& cell = chf.cells[x + z * chf.width];
                for (unsigned i = cell.index, n = cell.index + cell.count; i < n; ++i) {
                    const float p[3] = {cfg.bmin[0] + (x + 0.5f) * cfg.cs, cfg.bmin[1] + chf.spans[i].y * cfg.ch,
                                        cfg.bmin[2] + (z + 0.5f) * cfg.cs};
                    const Vec3 floor = FromLib(p);
                    const bool buried = b.walkable ? inside(floor) && inside(floor + step)
                                                   : inside(floor) || inside(floor + step);
                    if (buried) chf.areas[i] = RC_NULL_AREA;
                }
            }
    }
}

// Connected pieces of a single-tile mesh, by flooding over polygon links.
std::vector<int> Islands(const dtNavMesh& nav, const dtMeshTile& tile) {
    const int n = tile.header->polyCount;
    std::vector<int> island(n, -1);
    std::vector<int> stack;
    int next = 0;
    for (int seed = 0; seed < n; ++seed) {
        if (island[seed] >= 0) continue;
        island[seed] = next;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            for (unsigned k = tile.polys[p].firstLink; k != DT_NULL_LINK; k = tile.links[k].next) {
                const int other = static_cast<int>(nav.decodePolyIdPoly(tile.links[k].ref));
                if (other < n && island[other] < 0) {
                    island[other] = next;
                    stack.push_back(other);
                }
            }
        }
        ++next;
    }
    return island;
}

struct CacheEntry {
    std::vector<float> key;
    std::shared_ptr<const NavMesh> mesh;
};
std::unordered_multimap<uint64_t, CacheEntry>& Cache() {
    static std::unordered_multimap<uint64_t, CacheEntry> cache;
    return cache;
}

}  // namespace

// The walkable faces themselves, for exact heights: the voxels put every surface up to a cell
// height (and more on slopes) above where it really is, and feet should touch the ground.
class SurfaceGrid {
public:
    void Build(std::vector<std::array<Vec3, 3>> tris, float cell) {
        tris_ = std::move(tris);
        cell_ = cell;
        if (tris_.empty()) return;
        float maxX = -INFINITY, maxZ = -INFINITY;
        minX_ = minZ_ = INFINITY;
        for (const auto& t : tris_)
            for (const Vec3& v : t) {
                minX_ = std::min(minX_, v.x), minZ_ = std::min(minZ_, v.z);
                maxX = std::max(maxX, v.x), maxZ = std::max(maxZ, v.z);
            }
        nx_ = std::max(1, static_cast<int>(std::ceil((maxX - minX_) / cell_)));
        nz_ = std::max(1, static_cast<int>(std::ceil((maxZ - minZ_) / cell_)));
        cells_.assign(static_cast<size_t>(nx_) * nz_, {});
        for (size_t i = 0; i < tris_.size(); ++i) {
            const auto& t = tris_[i];
            const int x0 = CellX(std::min({t[0].x, t[1].x, t[2].x})), x1 = CellX(std::max({t[0].x, t[1].x, t[2].x}));
            const int z0 = CellZ(std::min({t[0].z, t[1].z, t[2].z})), z1 = CellZ(std::max({t[0].z, t[1].z, t[2].z}));
            for (int z = z0; z <= z1; ++z)
                for (int x = x0; x <= x1; ++x) cells_[static_cast<size_t>(z) * nx_ + x].push_back(static_cast<int>(i));
        }
    }

    // The highest walkable face over (x, z) with its height in lo..hi.
    std::optional<float> Highest(float x, float z, float lo, float hi) const {
        if (tris_.empty()) return std::nullopt;
        std::optional<float> best;
        for (int i : cells_[static_cast<size_t>(CellZ(z)) * nx_ + CellX(x)]) {
            const auto& t = tris_[i];
            // Barycentric coordinates in the ground plane.
            const float d = (t[1].z - t[2].z) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].z - t[2].z);
            if (std::fabs(d) < 1e-9f) continue;
            const float a = ((t[1].z - t[2].z) * (x - t[2].x) + (t[2].x - t[1].x) * (z - t[2].z)) / d;
            const float b = ((t[2].z - t[0].z) * (x - t[2].x) + (t[0].x - t[2].x) * (z - t[2].z)) / d;
            const float c = 1 - a - b;
            constexpr float kEdge = -1e-4f;
            if (a < kEdge || b < kEdge || c < kEdge) continue;
            const float h = a * t[0].y + b * t[1].y + c * t[2].y;
            if (h >= lo && h <= hi && (!best || h > *best)) best = h;
        }
        return best;
    }

private:
    int CellX(float x) const { return std::clamp(static_cast<int>((x - minX_) / cell_), 0, nx_ - 1); }
    int CellZ(float z) const { return std::clamp(static_cast<int>((z - minZ_) / cell_), 0, nz_ - 1); }

    std::vector<std::array<Vec3, 3>> tris_;
    std::vector<std::vector<int>> cells_;
    float minX_ = 0, minZ_ = 0, cell_ = 8;
    int nx_ = 1, nz_ = 1;
};

struct NavMesh::Impl {
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    const dtMeshTile* tile = nullptr;
    dtPolyRef firstRef = 0;
    std::vector<int> island;   // per polygon: which connected piece of the mesh it belongs to
    SurfaceGrid surfaces;
    float surfaceBelow = 0, surfaceAbove = 0;   // how far the voxel heights stray from the faces

    int IslandOf(dtPolyRef ref) const { return island[nav->decodePolyIdPoly(ref)]; }
    // A point from a query, with its height put back onto the face it lies on.
    Vec3 OnFace(const float* p) const {
        Vec3 v = FromLib(p);
        if (auto h = surfaces.Highest(v.x, v.z, v.y - surfaceBelow, v.y + surfaceAbove)) v.y = *h;
        return v;
    }
    ~Impl() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl, NavBakeSettings settings)
    : impl_(std::move(impl)), settings_(settings) {}
NavMesh::~NavMesh() = default;

int NavMesh::PolygonCount() const {
    const dtNavMesh& nav = *impl_->nav;
    int n = 0;
    for (int i = 0; i < nav.getMaxTiles(); ++i)
        if (const dtMeshTile* t = nav.getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

std::optional<Vec3> NavMesh::NearestPoint(Vec3 p, Vec3 halfExtents) const {
    float c[3], ext[3] = {std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z)}, near[3];
    ToLib(p, c);
    dtPolyRef ref = 0;
    if (dtStatusFailed(impl_->query->findNearestPoly(c, ext, &impl_->filter, &ref, near)) || !ref) return std::nullopt;
    return impl_->OnFace(near);
}

std::optional<float> NavMesh::SurfaceHeight(Vec3 near, float reach) const {
    return impl_->surfaces.Highest(near.x, near.z, near.y - reach, near.y + reach);
}

float NavPath::Length() const {
    float len = 0;
    for (size_t i = 1; i < corners.size(); ++i) len += Distance(corners[i - 1], corners[i]);
    return len;
}

NavPath NavMesh::FindPath(Vec3 from, Vec3 to) const {
    NavPath path;
    const Impl& m = *impl_;
    dtNavMeshQuery& q = *m.query;
    const NavBakeSettings& s = settings_;

    float start[3], end[3], startOnMesh[3], endOnMesh[3];
    ToLib(from, start);
    ToLib(to, end);
    dtPolyRef startRef = 0, endRef = 0;
    const float startExt[3] = {2 * s.agentRadius + s.cellSize, s.agentHeight, 2 * s.agentRadius + s.cellSize};
    q.findNearestPoly(start, startExt, &m.filter, &startRef, startOnMesh);
    if (!startRef) return path;
    const float endExt[3] = {2 * s.agentRadius + 1, s.agentHeight + 1, 2 * s.agentRadius + 1};
    q.findNearestPoly(end, endExt, &m.filter, &endRef, endOnMesh);

    // A goal off the mesh or on another island: aim for the closest point of the start's own island,
    // found over all its polygons (Detour's own partial result stops at the polygon whose entry
    // point is closest, which can be metres from the closest point).
    bool partial = false;
    if (!endRef || m.IslandOf(endRef) != m.IslandOf(startRef)) {
        partial = true;
        const int home = m.IslandOf(startRef);
        float best = INFINITY;
        for (int i = 0; i < m.tile->header->polyCount; ++i) {
            if (m.island[i] != home) continue;
            const dtPolyRef ref = m.firstRef | static_cast<dtPolyRef>(i);
            float p[3];
            if (dtStatusFailed(q.closestPointOnPoly(ref, end, p, nullptr))) continue;
            if (const float d = dtVdistSqr(p, end); d < best) {
                best = d;
                endRef = ref;
                dtVcopy(endOnMesh, p);
            }
        }
        if (!endRef) return path;
    }

    dtPolyRef polys[kMaxPathPolys];
    int polyCount = 0;
    dtStatus st = q.findPath(startRef, endRef, startOnMesh, endOnMesh, &m.filter, polys, &polyCount, kMaxPathPolys);
    if (dtStatusFailed(st) || polyCount == 0) return path;
    float reached[3];
    dtVcopy(reached, endOnMesh);
    if (dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[polyCount - 1] != endRef) {
        partial = true;   // ran out of search space or path length on the way
        q.closestPointOnPoly(polys[polyCount - 1], endOnMesh, reached, nullptr);
    }

    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    q.findStraightPath(startOnMesh, reached, polys, polyCount, corners, nullptr, nullptr, &cornerCount, kMaxCorners);
    for (int i = 0; i < cornerCount; ++i) path.corners.push_back(m.OnFace(&corners[i * 3]));
    if (path.corners.empty()) path.corners = {m.OnFace(startOnMesh)};

    // The mesh stays an agent radius away from walls, so a goal that close still counts as reached;
    // one further off (inside an obstacle, up on a roof) does not.
    const Vec3 endPoint = path.corners.back();
    const float dx = endPoint.x - to.x, dz = endPoint.z - to.z;
    if (std::sqrt(dx * dx + dz * dz) > s.agentRadius + 2 * s.cellSize || std::fabs(endPoint.y - to.y) > s.agentHeight)
        partial = true;
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path;
}

struct NavMeshBaker {
    static NavBakeResult Bake(const std::vector<NavBox>& boxes, const NavBakeSettings& s);
    static NavBakeResult FromTileData(const std::vector<NavBox>& boxes, const NavBakeSettings& s,
                                      const unsigned char* data, size_t size);
    // Wraps packed tile data (taking it over) with its query, islands and exact surfaces.
    static NavBakeResult Finish(const Triangles& geo, const NavBakeSettings& s, unsigned char* data, int dataSize);
};

NavBakeResult NavMeshBaker::Bake(const std::vector<NavBox>& boxes, const NavBakeSettings& s) {
    NavBakeResult result;
    if (std::none_of(boxes.begin(), boxes.end(), [](const NavBox& b) { return b.walkable; })) {
        result.error = "no walkable geometry";
        return result;
    }
    if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || s.agentRadius < 0) {
        result.error = "cell sizes and agent height must be positive";
        return result;
    }
    ++bakeCount;
    rcContext ctx(false);

    // Geometry, in the library's frame.
    Triangles geo;
    for (const NavBox& b : boxes) AddBox(ctx, b, s.agentMaxSlope, geo);
    const int nverts = static_cast<int>(geo.verts.size() / 3), ntris = static_cast<int>(geo.areas.size());

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    const int minCells = static_cast<int>(s.minRegionSize / cfg.cs), mergeCells = static_cast<int>(s.mergeRegionSize / cfg.cs);
    cfg.minRegionArea = minCells * minCells;
    cfg.mergeRegionArea = mergeCells * mergeCells;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(geo.verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Voxelise, then drop what an agent cannot stand on: low obstacles it can step over stay
    // walkable, ledges and spans without head room do not.
    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        result.error = "out of memory for the height field";
        return result;
    }
    if (!rcRasterizeTriangles(&ctx, geo.verts.data(), nverts, geo.tris.data(), geo.areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        result.error = "could not rasterise the geometry";
        return result;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    // Open space, shrunk by the agent radius so agents keep clear of walls.
    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        result.error = "could not build the open space";
        return result;
    }
    solid.reset();
    MarkSolidInsides(boxes, s, cfg, *chf);

    // Watershed regions give the fewest, best shaped polygons for open levels.
    if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        result.error = "could not build regions";
        return result;
    }
    ContoursPtr cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        result.error = "could not trace contours";
        return result;
    }
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        result.error = "could not build polygons";
        return result;
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        result.error = "could not build the detail mesh";
        return result;
    }
    if (pmesh->npolys == 0) {
        result.error = "nothing is walkable after baking";
        return result;
    }
    if (pmesh->nverts >= 0xffff) {
        result.error = "too many vertices for one tile";
        return result;
    }
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // One tile holds the whole level.
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    dtVcopy(params.bmin, pmesh->bmin);
    dtVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        result.error = "could not pack the mesh";
        return result;
    }
    return Finish(geo, s, data, dataSize);
}

NavBakeResult NavMeshBaker::FromTileData(const std::vector<NavBox>& boxes, const NavBakeSettings& s,
                                         const unsigned char* bytes, size_t size) {
    NavBakeResult result;
    if (size < sizeof(dtMeshHeader) || size > static_cast<size_t>(INT32_MAX)) {
        result.error = "tile data of the wrong size";
        return result;
    }
    // The exact surfaces come from the geometry itself, which is cheap to triangulate again.
    rcContext ctx(false);
    Triangles geo;
    for (const NavBox& b : boxes) AddBox(ctx, b, s.agentMaxSlope, geo);
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
    if (!data) {
        result.error = "out of memory for the tile";
        return result;
    }
    std::memcpy(data, bytes, size);
    return Finish(geo, s, data, static_cast<int>(size));
}

NavBakeResult NavMeshBaker::Finish(const Triangles& geo, const NavBakeSettings& s, unsigned char* data, int dataSize) {
    NavBakeResult result;
    const int ntris = static_cast<int>(geo.areas.size());
    const float detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
    auto impl = std::make_unique<NavMesh::Impl>();
    impl->nav = dtAllocNavMesh();
    if (!impl->nav || dtStatusFailed(impl->nav->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        result.error = "could not load the mesh";
        return result;
    }
    impl->query = dtAllocNavMeshQuery();
    if (!impl->query || dtStatusFailed(impl->query->init(impl->nav, kQueryNodes))) {
        result.error = "could not make a query";
        return result;
    }
    impl->filter.setIncludeFlags(kWalkFlag);
    impl->filter.setExcludeFlags(0);
    impl->tile = static_cast<const dtNavMesh*>(impl->nav)->getTile(0);
    if (!impl->tile || !impl->tile->header) {
        result.error = "the mesh has no tile";
        return result;
    }
    impl->firstRef = impl->nav->getPolyRefBase(impl->tile);
    impl->island = Islands(*impl->nav, *impl->tile);

    std::vector<std::array<Vec3, 3>> faces;
    for (int t = 0; t < ntris; ++t)
        if (geo.areas[t] == RC_WALKABLE_AREA)
            faces.push_back({FromLib(&geo.verts[geo.tris[t * 3] * 3]), FromLib(&geo.verts[geo.tris[t * 3 + 1] * 3]),
                             FromLib(&geo.verts[geo.tris[t * 3 + 2] * 3])});
    impl->surfaces.Build(std::move(faces), 8.0f);
    const float slopeRise = s.cellSize * std::tan(s.agentMaxSlope * mathf::Deg2Rad);
    impl->surfaceBelow = 2 * s.cellHeight + slopeRise + detailSampleMaxError;
    impl->surfaceAbove = s.cellHeight + detailSampleMaxError;
    result.mesh.reset(new NavMesh(std::move(impl), s));
    return result;
}

NavBakeResult BakeNavMeshUncached(const std::vector<NavBox>& boxes, const NavBakeSettings& settings) {
    return NavMeshBaker::Bake(boxes, settings);
}

NavBakeResult BakeNavMesh(const std::vector<NavBox>& boxes, const NavBakeSettings& settings) {
    std::vector<float> key = CacheKey(boxes, settings);
    const uint64_t h = Hash(key);
    auto [first, last] = Cache().equal_range(h);
    for (auto it = first; it != last; ++it)
        if (it->second.key == key) return {it->second.mesh, {}, true};
    NavBakeResult r = NavMeshBaker::Bake(boxes, settings);
    if (r.mesh) Cache().emplace(h, CacheEntry{std::move(key), r.mesh});
    return r;
}

NavBakeResult NavMeshFromTileData(const std::vector<NavBox>& boxes, const NavBakeSettings& settings,
                                  const unsigned char* data, size_t size) {
    return NavMeshBaker::FromTileData(boxes, settings, data, size);
}

void CacheNavMesh(const std::vector<NavBox>& boxes, const NavBakeSettings& settings, std::shared_ptr<const NavMesh> mesh) {
    std::vector<float> key = CacheKey(boxes, settings);
    const uint64_t h = Hash(key);
    Cache().emplace(h, CacheEntry{std::move(key), std::move(mesh)});
}

std::shared_ptr<const NavMesh> CachedNavMesh(const std::vector<NavBox>& boxes, const NavBakeSettings& settings) {
    std::vector<float> key = CacheKey(boxes, settings);
    auto [first, last] = Cache().equal_range(Hash(key));
    for (auto it = first; it != last; ++it)
        if (it->second.key == key) return it->second.mesh;
    return nullptr;
}

uint64_t NavHashBytes(const unsigned char* bytes, size_t size, uint64_t h) {
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;   // FNV-1a
    return h;
}

uint64_t NavInputHash(const std::vector<NavBox>& boxes, const NavBakeSettings& settings) {
    std::vector<float> key = CacheKey(boxes, settings);
    const uint64_t version = kBakeVersion;
    return NavHashBytes(reinterpret_cast<const unsigned char*>(&version), sizeof version, Hash(key));
}

std::vector<unsigned char> NavMesh::TileData() const {
    const dtMeshTile* t = impl_->tile;
    return std::vector<unsigned char>(t->data, t->data + t->dataSize);
}

int NavMeshBakeCount() { return bakeCount; }
void ClearNavMeshCache() { Cache().clear(); }

}  // namespace bd
