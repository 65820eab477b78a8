#pragma once
// The scene objects of the school run of level 6, as the level's task steps switch them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class level7newscript : public Script {
public:
    static Ref<level7newscript> instance;   // the holder registered last

    Ref<SceneObject> GarageCar;   // The parked car; hidden at the boarding step.
    Ref<SceneObject> Girl_Ready;   // The daughter; walks to the car.
    Ref<SceneObject> KidsInCar;
    Ref<SceneObject> KidsToSchool;   // The children arriving at school.
    std::vector<Ref<SceneObject>> Level_Checkpoints;   // The task markers in task order.
    std::vector<Ref<SceneObject>> TaskObjects;
    Ref<SceneObject> VF_checkpoint;

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
