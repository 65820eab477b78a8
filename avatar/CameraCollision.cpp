/*
 * Holds the camera on a line out from its pivot and shortens that line when something blocks it.
 * The direction is taken once from the camera's starting local position, and every later placement
 * is that direction times a distance. The frame pass probes and moves both ways; the pass after
 * it, used only with pullInAtOnce, probes again and can only bring the camera nearer.
 */
#include "avatar/CameraCollision.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd {

void CameraCollision::OnCreate() {
    Vec3 local = Object().LocalPosition();
    dollyDir = local.Normalized();
    distance = local.Magnitude();
}

float CameraCollision::Probe(const SceneObject& pivot, bool* blocked) {
    Vec3 desired = pivot.TransformPoint(dollyDir * maxDistance);
    // The five lines share one box: the colliders in it are found once, not once for each line.
    CastRegion region(GetWorld(), {pivot.Position(), desired}, std::max(probeRadius, 0.0f) + 0.05f);
    RaycastHit hit;
    *blocked = Linecast(GetWorld(), pivot.Position(), desired, &hit);
    float nearest = *blocked ? hit.distance : maxDistance;
    if (probeRadius > 0) {
        const Vec3 sides[] = {pivot.Right(), -pivot.Right(), pivot.Up(), -pivot.Up()};
        for (Vec3 side : sides) {
            // Both ends shift by the same offset, so the side lines run parallel to the centre one
            // and their hit distances compare directly.
            Vec3 offset = side * probeRadius;
            RaycastHit h;
            if (Linecast(GetWorld(), pivot.Position() + offset, desired + offset, &h) && h.distance < nearest) {
                nearest = h.distance;
                *blocked = true;
            }
        }
    }
    return nearest;
}

void CameraCollision::OnFrame() {
    // The camera must sit under its pivot; without one this throws like any missing reference.
    SceneObject& pivot = Ref<SceneObject>(Object().Parent()).Checked();
    bool blocked = false;
    // With the defaults, an obstacle at 3 gives 3 * 0.2 = 0.6, which the clamp raises to
    // minDistance, 1.
    float nearest = Probe(pivot, &blocked);
    if (blocked)
        distance = mathf::Clamp(nearest * CollisionValue, minDistance, maxDistance);
    else
        distance = maxDistance;
    Vec3 wanted = dollyDir * distance;
    if (pullInAtOnce && distance < Object().LocalPosition().Magnitude()) Object().SetLocalPosition(wanted);
    else Object().SetLocalPosition(Lerp(Object().LocalPosition(), wanted, GetWorld().DeltaTime() * smooth));
}

void CameraCollision::OnAfterFrame() {
    if (!pullInAtOnce) return;
    SceneObject& pivot = Ref<SceneObject>(Object().Parent()).Checked();
    bool blocked = false;
    float nearest = Probe(pivot, &blocked);
    if (!blocked) return;
    float nearer = mathf::Clamp(nearest * CollisionValue, minDistance, maxDistance);
    // Moving outwards is left to OnFrame, which smooths it.
    if (nearer < Object().LocalPosition().Magnitude()) {
        distance = nearer;
        Object().SetLocalPosition(dollyDir * distance);
    }
}

REGISTER_SCRIPT(CameraCollision, BD_FIELDS(minDistance, maxDistance, smooth, CollisionValue, pullInAtOnce, probeRadius, dollyDir, distance),
                BD_METHODS())

}  // namespace bd
