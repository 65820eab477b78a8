#pragma once
// The scene objects of the breakfast-and-drive set of level 9, as the level's task steps switch them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Level10_script : public Script {
public:
    static Ref<Level10_script> instance;   // the holder registered last

    Ref<SceneObject> Soup_tray_1;
    Ref<SceneObject> Soup_tray_2;
    Ref<SceneObject> TrayInHand;
    Ref<SceneObject> Husband_sit;   // The husband seated; hidden when he gets ready.
    Ref<SceneObject> Husband_Ready;   // The husband ready to leave; hidden at boarding.
    Ref<SceneObject> GarageCar;   // The parked car; hidden at boarding.
    std::vector<Ref<SceneObject>> Level_Checkpoints;   // The task markers in task order.
    Ref<SceneObject> VF_checkpoint;   // Where the mother stands for the first task.

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
