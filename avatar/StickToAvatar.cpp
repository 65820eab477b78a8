#include "avatar/StickToAvatar.h"

#include "avatar/CharacterMovement.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/SceneObject.h"

namespace bd {

void StickToAvatar::OnFrame() {
    Vec2 v = joystick->value;
    // The stick's own dead zone: a resting thumb is no input, and no input stands.
    if (!joystick->held || v.Magnitude() < joystick->deadZone) v = {};
    avatar->Horizontal = v.x;
    avatar->Vertical = v.y;
}

void StickToAvatar::OnDisable() {
    if (!avatar) return;
    avatar->Horizontal = 0;
    avatar->Vertical = 0;
}

REGISTER_SCRIPT(StickToAvatar, BD_FIELDS(joystick, avatar), BD_METHODS())

}  // namespace bd
