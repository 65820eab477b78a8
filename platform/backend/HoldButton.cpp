/*
 * Turns a press and its release into one axis write and one clear, both made in this control's
 * name, each followed by the wired calls.
 */
#include "platform/backend/HoldButton.h"

#include "platform/engine/CallRunner.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void HoldButton::Hold() {
    if (held || !interactable || !IsActiveAndEnabled()) return;
    held = true;
    World& world = GetWorld();
    if (!axis.empty()) world.GetInput().SetAxis(axis, value, this);
    std::vector<Call> calls = onDown;   // a call may rewire or destroy this control
    for (const Call& c : calls) RunCall(world, c);
}

void HoldButton::Release() {
    if (!held) return;
    // Cleared before the calls run, so an onUp call that disables this control comes back into
    // Release and returns at once.
    held = false;
    World& world = GetWorld();
    if (!axis.empty()) world.GetInput().ClearAxis(axis, this);
    std::vector<Call> calls = onUp;
    for (const Call& c : calls) RunCall(world, c);
}

void HoldButton::OnDisable() { Release(); }

REGISTER_COMPONENT(HoldButton, BD_FIELDS(axis, value, interactable, held, onDown, onUp), BD_METHODS(Hold, Release));

}  // namespace bd
