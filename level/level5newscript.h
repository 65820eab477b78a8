#pragma once
// The scene objects of the school run of level 5, as the level's task steps switch them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class level5newscript : public Script {
public:
    static Ref<level5newscript> instance;   // the holder registered last

    Ref<SceneObject> GarageCar;   // The parked car; hidden at the boarding step.
    Ref<SceneObject> Bags;   // The school bags lying in the house.
    Ref<SceneObject> BagInHand;   // The bags in the mother's hands.
    Ref<SceneObject> Boy_Ready;   // The son, dressed; walks to the car.
    Ref<SceneObject> Girl_Ready;   // The daughter, dressed; walks to the car.
    Ref<SceneObject> KidsInCar;
    Ref<SceneObject> KidsToSchool;   // The children arriving at school.
    std::vector<Ref<SceneObject>> Level_Checkpoints;   // The task markers in task order.
    std::vector<Ref<SceneObject>> TaskObjects;
    Ref<SceneObject> VF_checkpoint;   // Where the mother stands for the first task.

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
