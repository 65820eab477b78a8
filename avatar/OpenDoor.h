#pragma once
// One side of a one-time double door: the mother walking in swings both leaves open with this
// side's animation, and both sides' triggers switch off for good.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class Animator;
class SceneObject;

class OpenDoor : public Script {
public:
    Ref<Animator> Door1_Anim, Door2_Anim;
    bool openFromInside = false;
    Ref<SceneObject> other_door;   // the trigger on the other side of the same door

    void OnTriggerEnter(Collider& other) override;
};

}  // namespace bd
