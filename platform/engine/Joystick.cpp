/*
 * Turns a finger's deflection into two axis overrides held under the stick's own address, and
 * withdraws them on release or disable.
 */
#include "platform/engine/Joystick.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void Joystick::Move(float x, float y) {
    Vec2 v{x, y};
    float length = v.Magnitude();
    if (!(length == length)) v = {}, length = 0;   // NaN from a broken input: centred
    if (length > 1) v = v / length, length = 1;
    value = v;
    held = true;
    Input& in = GetWorld().GetInput();
    // The dead zone affects the axes only: at (0.05, 0) `value` keeps 0.05 while both axes get 0,
    // which still overrides the keys.
    Vec2 written = length < deadZone ? Vec2{} : v;
    in.SetAxis(horizontalAxis, written.x, this);
    in.SetAxis(verticalAxis, written.y, this);
}

void Joystick::Release() {
    bool was = held;
    value = {};
    held = false;
    if (!was) return;
    Input& in = GetWorld().GetInput();
    in.ClearAxis(horizontalAxis, this);
    in.ClearAxis(verticalAxis, this);
}

void Joystick::OnDisable() { Release(); }

REGISTER_COMPONENT(Joystick, BD_FIELDS(horizontalAxis, verticalAxis, deadZone, value, held), BD_METHODS(Move, Release));

}  // namespace bd
