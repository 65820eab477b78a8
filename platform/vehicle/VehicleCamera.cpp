#include "platform/vehicle/VehicleCamera.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void VehicleCamera::OnAfterFrame() {
    SceneObject* t = target.Get();
    if (!t) return;
    Vec3 ahead = t->Forward();
    ahead.y = 0;
    ahead = ahead.Normalized();
    if (ahead == Vec3::Zero()) ahead = Vec3::Forward();
    Vec3 goal = t->Position() - ahead * distance + Vec3::Up() * height;
    Vec3 pos = goal;
    if (followSpeed > 0) {
        // Exponential closing, the same share of the gap per second whatever the frame rate.
        float share = 1 - std::exp(-followSpeed * GetWorld().DeltaTime());
        pos = Object().Position() + (goal - Object().Position()) * share;
    }
    Object().SetPosition(pos);
    Object().LookAt(t->Position());
}

REGISTER_COMPONENT(VehicleCamera, BD_FIELDS(target, distance, height, followSpeed), BD_METHODS());

}  // namespace bd
