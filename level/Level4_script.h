#pragma once
// The scene objects of the drive-the-family set of level 1, as the level's task steps switch them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Level4_script : public Script {
public:
    static Ref<Level4_script> instance;   // the holder registered last

    Ref<SceneObject> GarageCar1;   // The parked car; hidden when boarding.
    Ref<SceneObject> Husband;   // The husband, who walks to the car.
    Ref<SceneObject> boy;   // The son, who walks to the car.
    std::vector<Ref<SceneObject>> Level_Checkpoints;   // The task markers in task order.
    std::vector<Ref<SceneObject>> TaskObjects;

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
