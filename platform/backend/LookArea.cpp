/*
 * Gathers drags as they come: Drag sums them, and Latch hands the scaled sum to the axes once.
 */
#include "platform/backend/LookArea.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void LookArea::Drag(float dx, float dy) {
    held = true;
    pending_ = pending_ + Vec2{dx, dy};
}

void LookArea::Latch() {
    delta = pending_ * sensitivity;
    // Drags of 3 and 5 at sensitivity 0.1 give 0.8; the next Latch without a drag gives 0.
    pending_ = {};
    Input& in = GetWorld().GetInput();
    in.SetAxis(horizontalAxis, delta.x, this);
    in.SetAxis(verticalAxis, delta.y, this);
}

// Keeps pending_, so the last drag still reaches the next Latch.
void LookArea::Release() { held = false; }

void LookArea::OnDisable() {
    held = false;
    pending_ = delta = {};
    GetWorld().GetInput().ClearAxis(horizontalAxis, this);
    GetWorld().GetInput().ClearAxis(verticalAxis, this);
}

REGISTER_COMPONENT(LookArea, BD_FIELDS(horizontalAxis, verticalAxis, sensitivity, delta, held), BD_METHODS(Release));

}  // namespace bd
