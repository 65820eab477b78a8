#pragma once
// On the player of the helicopter course: the rock stretches of that course set the flag the rocks
// read, and a bullet that hits the player fails the level a moment later.
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class HelicopterModeStones : public Script {
public:
    bool Vehicles_State = true;    // false while the player is inside a rock stretch
    Ref<SceneObject> Levelfail;    // the level-failed panel

    void OnFrame() override;
    void OnCollisionEnter(Collision& collision) override;

private:
    Routine bulletHit();
};

}  // namespace bd
