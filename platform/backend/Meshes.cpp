#include "platform/backend/Meshes.h"

#include <cmath>
#include <map>
#include <tuple>

namespace bd {

namespace {

struct Builder {
    // Around: 16 is round enough at phone sizes; pole to pole of a sphere (half per capsule cap): 8.
    // Far away, half of each.
    int segments = 16, rings = 8;
    std::vector<MeshVertex> v;
    // One triangle; flips the winding when it faces the wrong way for its normals, so every shape
    // below can list its corners in whichever order reads best.
    void Tri(MeshVertex a, MeshVertex b, MeshVertex c) {
        Vec3 n = Cross(b.position - a.position, c.position - a.position);
        Vec3 avg = a.normal + b.normal + c.normal;
        // Clockwise seen from outside in a left-handed frame: Cross(b-a, c-a) points outwards.
        if (Dot(n, avg) < 0) std::swap(b, c);
        v.push_back(a), v.push_back(b), v.push_back(c);
    }
    void Quad(MeshVertex a, MeshVertex b, MeshVertex c, MeshVertex d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

Vec3 Ring(float angle, float radius, float y) { return {radius * std::cos(angle), y, radius * std::sin(angle)}; }

void Box(Builder& b) {
    const Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
    for (int a = 0; a < 3; ++a)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n = axes[a] * sign;
            Vec3 u = axes[(a + 1) % 3] * 0.5f, w = axes[(a + 2) % 3] * 0.5f;
            Vec3 c = n * 0.5f;
            b.Quad({c - u - w, n}, {c + u - w, n}, {c + u + w, n}, {c - u + w, n});
        }
}

void Plane(Builder& b) {
    Vec3 n = Vec3::Up();
    b.Quad({{-0.5f, 0, -0.5f}, n}, {{0.5f, 0, -0.5f}, n}, {{0.5f, 0, 0.5f}, n}, {{-0.5f, 0, 0.5f}, n});
}

// A disc at height y facing `up` (+1) or down (-1).
void Disc(Builder& b, float y, float radius, float facing) {
    Vec3 n{0, facing, 0};
    for (int i = 0; i < b.segments; ++i) {
        float a0 = 2 * mathf::PI * i / b.segments, a1 = 2 * mathf::PI * (i + 1) / b.segments;
        b.Tri({{0, y, 0}, n}, {Ring(a0, radius, y), n}, {Ring(a1, radius, y), n});
    }
}

void Cylinder(Builder& b) {
    for (int i = 0; i < b.segments; ++i) {
        float a0 = 2 * mathf::PI * i / b.segments, a1 = 2 * mathf::PI * (i + 1) / b.segments;
        Vec3 n0 = Ring(a0, 1, 0), n1 = Ring(a1, 1, 0);
        b.Quad({Ring(a0, 0.5f, -1), n0}, {Ring(a1, 0.5f, -1), n1}, {Ring(a1, 0.5f, 1), n1}, {Ring(a0, 0.5f, 1), n0});
    }
    Disc(b, 1, 0.5f, 1);
    Disc(b, -1, 0.5f, -1);
}

// Rings of a sphere of `radius` from latitude lat0 to lat1 (radians, -pi/2 south pole), its centre
// shifted by `lift` along Y: the sphere itself, or one half as a capsule cap.
void SphereBand(Builder& b, float radius, float lat0, float lat1, int rings, float lift) {
    auto at = [&](float lat, float lon) {
        Vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
        return MeshVertex{n * radius + Vec3{0, lift, 0}, n};
    };
    for (int r = 0; r < rings; ++r) {
        float t0 = lat0 + (lat1 - lat0) * r / rings, t1 = lat0 + (lat1 - lat0) * (r + 1) / rings;
        for (int i = 0; i < b.segments; ++i) {
            float l0 = 2 * mathf::PI * i / b.segments, l1 = 2 * mathf::PI * (i + 1) / b.segments;
            MeshVertex a = at(t0, l0), bb = at(t0, l1), c = at(t1, l1), d = at(t1, l0);
            // Pole rows collapse to triangles; skip the degenerate half.
            if (std::cos(t0) > 1e-4f) b.Tri(a, bb, c);
            if (std::cos(t1) > 1e-4f) b.Tri(a, c, d);
        }
    }
}

void Capsule(Builder& b) {
    const float r = 0.5f, half = 0.5f;   // 2 tall: two caps of 0.5 around a 1-long middle
    for (int i = 0; i < b.segments; ++i) {
        float a0 = 2 * mathf::PI * i / b.segments, a1 = 2 * mathf::PI * (i + 1) / b.segments;
        Vec3 n0 = Ring(a0, 1, 0), n1 = Ring(a1, 1, 0);
        b.Quad({Ring(a0, r, -half), n0}, {Ring(a1, r, -half), n1}, {Ring(a1, r, half), n1}, {Ring(a0, r, half), n0});
    }
    SphereBand(b, r, 0, mathf::PI / 2, b.rings / 2, half);
    SphereBand(b, r, -mathf::PI / 2, 0, b.rings / 2, -half);
}

}  // namespace

std::vector<MeshVertex> BuildMesh(MeshKind kind, MeshDetail detail) {
    Builder b;
    if (detail == MeshDetail::Far) b.segments = 8, b.rings = 4;
    switch (kind) {
        case MeshKind::Box: Box(b); break;
        case MeshKind::Plane: Plane(b); break;
        case MeshKind::Cylinder: Cylinder(b); break;
        case MeshKind::Sphere: SphereBand(b, 0.5f, -mathf::PI / 2, mathf::PI / 2, b.rings, 0); break;
        case MeshKind::Capsule: Capsule(b); break;
    }
    return std::move(b.v);
}

Vec3 MeshHalfExtent(MeshKind k) {
    switch (k) {
        case MeshKind::Cylinder:
        case MeshKind::Capsule: return {0.5f, 1, 0.5f};
        case MeshKind::Plane: return {0.5f, 0, 0.5f};
        default: return {0.5f, 0.5f, 0.5f};
    }
}

IndexedMesh BuildIndexedMesh(MeshKind kind, MeshDetail detail) {
    IndexedMesh m;
    std::map<std::tuple<float, float, float, float, float, float>, uint32_t> seen;
    for (const MeshVertex& v : BuildMesh(kind, detail)) {
        auto key = std::make_tuple(v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z);
        auto [it, fresh] = seen.try_emplace(key, static_cast<uint32_t>(m.vertices.size()));
        if (fresh) m.vertices.push_back(v);
        m.indices.push_back(it->second);
    }
    return m;
}

}  // namespace bd
