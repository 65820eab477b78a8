#pragma once
// A trigger on the bus route: when the bus drives through, offers the change-camera button for five
// seconds and switches off the matching volume on the other side.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class switchCamera : public Script {
public:
    Ref<SceneObject> changeCameraButton;   // has an animator
    Ref<SceneObject> otherSideCollider;

    void OnTriggerEnter(Collider& other) override;

private:
    Routine otherSide_co();
    Routine hideButton_co();
};

}  // namespace bd
