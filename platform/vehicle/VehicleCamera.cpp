#include "platform/vehicle/VehicleCamera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsQueries.h"

namespace bd {

void VehicleCamera::OnEnable() { reach_ = -1; }

Vec3 VehicleCamera::Wanted(const SceneObject& t) const {
    Vec3 ahead = t.Forward();
    ahead.y = 0;
    ahead = ahead.Normalized();
    if (ahead == Vec3::Zero()) ahead = Vec3::Forward();
    return t.Position() - ahead * distance + Vec3::Up() * height;
}

// How far from `from` towards `to` the camera may stand: a ball of `clearance` swept along the way
// stops that far from the first solid collider that is not part of the target (its body, wheels and
// riders are its children), whatever the angle it meets it at. A ray would let a slanted ceiling, a
// slope behind the car or a wall's top edge it only grazes come nearer than the near plane.
float VehicleCamera::ClearReach(const SceneObject& t, Vec3 from, Vec3 to) const {
    Vec3 d = to - from;
    float length = d.Magnitude();
    if (length <= 1e-4f) return 0;
    RaycastHit h;
    if (!SphereCast(GetWorld(), from, clearance, d / length, length, &t, &h)) return length;
    return std::max(0.0f, h.distance);
}

void VehicleCamera::OnAfterFrame() {
    SceneObject* t = target.Get();
    if (!t) return;
    Vec3 goal = Wanted(*t);
    float dt = GetWorld().DeltaTime();
    // Exponential closing, the same share of the gap per second whatever the frame rate.
    float share = followSpeed > 0 ? 1 - std::exp(-followSpeed * dt) : 1.0f;
    bool first = reach_ < 0;
    free_ = first ? goal : free_ + (goal - free_) * share;

    Vec3 roof = t->Position() + Vec3::Up() * lookHeight;
    Vec3 out = free_ - roof;
    float full = out.Magnitude();
    Vec3 dir = full > 1e-4f ? out / full : -t->Forward();
    float allowed = std::min(full, ClearReach(*t, roof, roof + dir * full));
    // In at once, out gently: the camera never waits inside a wall, and does not jump when it clears.
    reach_ = first || allowed < reach_ ? allowed : reach_ + (allowed - reach_) * share;
    float at = std::max(std::min(reach_, full), std::min(minDistance, full));
    Object().SetPosition(roof + dir * at);
    Object().LookAt(roof);
}

REGISTER_COMPONENT(VehicleCamera, BD_FIELDS(target, distance, height, followSpeed, lookHeight, clearance, minDistance),
                   BD_METHODS());

}  // namespace bd
