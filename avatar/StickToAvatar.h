#pragma once
// Hands the on-screen joystick's deflection to the mother's Horizontal and Vertical every frame, so
// that touch play runs at any tilt as the keyboard's Shift does. The stick goes on writing the input
// axes for the car; the avatar adds both and normalises, so the doubled input only sets the running
// animation. Put it before CharacterMovement on the same object: the hooks run in that order.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class CharacterMovement;
class Joystick;

class StickToAvatar : public Script {
public:
    Ref<Joystick> joystick;
    Ref<CharacterMovement> avatar;

    void OnFrame() override;
    void OnDisable() override;   // let go, so the mother never walks on by herself
};

}  // namespace bd
