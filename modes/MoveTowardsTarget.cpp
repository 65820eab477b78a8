/*
 * Scales each step by the frame time, so the distance covered per second does not depend on the
 * frame rate.
 */
#include "modes/MoveTowardsTarget.h"

#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

void MoveTowardsTarget::OnEnable() {
    // The setting counts from 1, so 1, also the default, takes entry 0. It must not exceed the
    // list's size, or at() throws.
    if (standing) target = allTargets.at(GetWorld().Settings().GetInt("SelectedTruck", 1) - 1);
}

void MoveTowardsTarget::OnFrame() {
    Object().Translate(Vec3::Forward() * (speed * GetWorld().DeltaTime()));
    Object().LookAt(target->Position());
}

REGISTER_SCRIPT(MoveTowardsTarget, BD_FIELDS(allTargets, target, speed, standing), BD_METHODS());

}  // namespace bd
