/*
 * Turns a camera's pose and lens into one column-major view-projection matrix, then answers
 * questions with it. A Frustum cuts its six planes out of such a matrix for visibility tests, and
 * ProjectToViewport sends a single point through it to window pixels. BasisOf stands apart from
 * the camera: it packs an object's pose by rows for the two ObjectBasis transforms.
 */
#include "platform/backend/ViewMath.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"

namespace bd {

// Column c, row rr sits at c * 4 + rr; the product applies `b` first, then `a`.
Mat4 Mul(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + rr] * b[c * 4 + k];
            r[c * 4 + rr] = s;
        }
    return r;
}

// The third row is negated so that points ahead get a negative z, which Perspective's -1 turns
// into a positive w.
Mat4 ViewMatrix(const SceneObject& cam) {
    Quat inv = cam.Rotation().Inverse();
    Vec3 x = inv * Vec3::Right(), y = inv * Vec3::Up(), z = inv * Vec3::Forward();
    Vec3 t = inv * (-cam.Position());
    return {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
}

Mat4 Perspective(float fovYDeg, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovYDeg * mathf::Deg2Rad / 2);
    return {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
}

Mat4 ViewProjection(const Camera& cam, float aspect) {
    // A near of 0 would put every point at depth 1, hence the floor.
    return Mul(Perspective(cam.fieldOfView, aspect, std::max(0.01f, cam.near), cam.far), ViewMatrix(cam.Object()));
}

ObjectBasis BasisOf(const SceneObject& o) {
    Quat q = o.Rotation();
    Vec3 s = o.LossyScale(), p = o.Position();
    Vec3 x = q * Vec3::Right() * s.x, y = q * Vec3::Up() * s.y, z = q * Vec3::Forward() * s.z;
    auto inv = [](float v) { return std::fabs(v) < 1e-6f ? 0.0f : 1.0f / v; };
    // Reciprocal scale keeps normals perpendicular to a stretched surface: under scale (2, 1, 1),
    // (1, 1, 0) becomes (0.5, 1, 0) before TransformNormal normalises it.
    Vec3 nx = q * Vec3::Right() * inv(s.x), ny = q * Vec3::Up() * inv(s.y), nz = q * Vec3::Forward() * inv(s.z);
    // Columns x, y, z, p written as rows.
    return {{x.x, y.x, z.x, p.x, x.y, y.y, z.y, p.y, x.z, y.z, z.z, p.z},
            {nx.x, ny.x, nz.x, nx.y, ny.y, nz.y, nx.z, ny.z, nz.z}};
}

Vec3 ObjectBasis::Transform(Vec3 p) const {
    const float* m = model;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

Vec3 ObjectBasis::TransformNormal(Vec3 v) const {
    const float* n = normal;
    Vec3 r{n[0] * v.x + n[1] * v.y + n[2] * v.z, n[3] * v.x + n[4] * v.y + n[5] * v.z, n[6] * v.x + n[7] * v.y + n[8] * v.z};
    float len = r.Magnitude();
    return len > 1e-8f ? r / len : Vec3::Up();
}

Frustum::Frustum(const Mat4& m) {
    // Rows of the column-major matrix; plane i is row 3 plus or minus row i/2.
    auto row = [&](int r) { return std::array<float, 4>{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
    std::array<float, 4> r3 = row(3);
    for (int i = 0; i < 6; ++i) {
        std::array<float, 4> ri = row(i / 2);
        float sign = i % 2 ? -1.0f : 1.0f;
        auto& p = planes[static_cast<size_t>(i)];
        for (int k = 0; k < 4; ++k) p[static_cast<size_t>(k)] = r3[static_cast<size_t>(k)] + sign * ri[static_cast<size_t>(k)];
        // Unit normals make plane distances world lengths, which SphereVisible needs to compare
        // them with a radius.
        float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (len > 0)
            for (float& v : p) v /= len;
    }
}

bool Frustum::SphereVisible(Vec3 c, float r) const {
    for (const auto& p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -r) return false;
    return true;
}

bool Frustum::BoxVisible(Vec3 lo, Vec3 hi) const {
    for (const auto& p : planes) {
        // The box's corner furthest along the plane's normal.
        Vec3 v{p[0] >= 0 ? hi.x : lo.x, p[1] >= 0 ? hi.y : lo.y, p[2] >= 0 ? hi.z : lo.z};
        // If even this corner is behind one plane, the whole box is; a box outside near a frustum
        // corner may still pass.
        if (p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3] < 0) return false;
    }
    return true;
}

std::optional<Vec2> ProjectToViewport(const Camera& cam, Vec3 w, int width, int height) {
    Mat4 vp = ViewProjection(cam, static_cast<float>(width) / std::max(1, height));
    float x = vp[0] * w.x + vp[4] * w.y + vp[8] * w.z + vp[12];
    float y = vp[1] * w.x + vp[5] * w.y + vp[9] * w.z + vp[13];
    float ww = vp[3] * w.x + vp[7] * w.y + vp[11] * w.z + vp[15];
    // At or behind the camera's plane the division would blow up or mirror the point.
    if (ww <= 1e-6f) return std::nullopt;
    // Flips y so 0 is the top: in 800 x 600, the centre gives (400, 300). Points off screen are
    // not clamped.
    return Vec2{(x / ww * 0.5f + 0.5f) * width, (1 - (y / ww * 0.5f + 0.5f)) * height};
}

}  // namespace bd
