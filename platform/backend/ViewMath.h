#pragma once
// The matrices the 3D drawing needs, in GL's column-major order: an object's model matrix and the
// basis its normals take, the camera's view and projection, and the view frustum for culling.
#include <array>
#include <optional>

#include "platform/engine/Math.h"

namespace bd {

class SceneObject;
class Camera;

using Mat4 = std::array<float, 16>;

Mat4 Mul(const Mat4& a, const Mat4& b);

// The world is left-handed with Z forward; GL's eye space looks down -Z. The camera's inverse pose
// is followed by a mirror of Z, so the projection is GL's usual one.
Mat4 ViewMatrix(const SceneObject& camera);
Mat4 Perspective(float fovYDeg, float aspect, float nearPlane, float farPlane);
// The camera's view and projection for a viewport of `aspect` (width / height).
Mat4 ViewProjection(const Camera& camera, float aspect);

// An object's pose as rows of a 3 x 4 matrix (rotation and scale, then the position in the last
// column), and the rows of its normals' matrix: the inverse transpose, rotation with the reciprocal
// scale, so that flat parts stay lit.
struct ObjectBasis {
    float model[12];
    float normal[9];
    Vec3 Transform(Vec3 p) const;
    Vec3 TransformNormal(Vec3 n) const;   // unit length
};
ObjectBasis BasisOf(const SceneObject& object);

// The six planes of a view-projection, pointing inwards.
struct Frustum {
    std::array<std::array<float, 4>, 6> planes;
    explicit Frustum(const Mat4& viewProj);
    bool SphereVisible(Vec3 centre, float radius) const;
    bool BoxVisible(Vec3 min, Vec3 max) const;
};

// Where a world point shows in a viewport of `width` x `height` pixels (top-left origin, as
// screenshots are), nullopt when it is behind the camera.
std::optional<Vec2> ProjectToViewport(const Camera& camera, Vec3 world, int width, int height);

}  // namespace bd
