#include "avatar/CameraCollision.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd {

void CameraCollision::OnCreate() {
    Vec3 local = Object().LocalPosition();
    dollyDir = local.Normalized();
    distance = local.Magnitude();
}

void CameraCollision::OnFrame() {
    // The camera must sit under its pivot; without one this throws like any missing reference.
    SceneObject& pivot = Ref<SceneObject>(Object().Parent()).Checked();
    Vec3 desired = pivot.TransformPoint(dollyDir * maxDistance);
    RaycastHit hit;
    if (Linecast(GetWorld(), pivot.Position(), desired, &hit))
        distance = mathf::Clamp(hit.distance * CollisionValue, minDistance, maxDistance);
    else
        distance = maxDistance;
    Object().SetLocalPosition(Lerp(Object().LocalPosition(), dollyDir * distance, GetWorld().DeltaTime() * smooth));
}

REGISTER_SCRIPT(CameraCollision, BD_FIELDS(minDistance, maxDistance, smooth, CollisionValue, dollyDir, distance),
                BD_METHODS())

}  // namespace bd
