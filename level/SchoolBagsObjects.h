#pragma once
// The scene objects of a school-bags run (levels 4 and 5), as the level's task steps switch them.
// Each of those levels has a holder class of its own (with its own class-wide instance) built on these.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class SchoolBagsObjects : public Script {
public:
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
};

}  // namespace bd
