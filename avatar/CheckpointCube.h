#pragma once
// A task marker: the mother standing in it makes it the level controller's CurrentTrigger and shows
// its interact button, whose press runs the task step.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class CheckpointCube : public Script {
public:
    Ref<SceneObject> InteractButton;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;   // hides the button; CurrentTrigger keeps pointing here
};

}  // namespace bd
