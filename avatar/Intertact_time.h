#pragma once
// A box pick-up ("_Pick") or drop ("_Drop") place, by its own object's tag: tells the level
// controller which box the next pick-up or drop acts on and shows the place's button.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class Intertact_time : public Script {
public:
    Ref<SceneObject> btn;
    int index = 0;   // the box number; a box's pick-up and drop places share it

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnDisable() override;
};

}  // namespace bd
