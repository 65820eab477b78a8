#pragma once
// A level's scene objects kept for the level's content; no level logic reads them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Level7_script : public Script {
public:
    static Ref<Level7_script> instance;   // the holder registered last

    Ref<SceneObject> SchoolGirl;
    Ref<SceneObject> SchoolBoy;
    Ref<SceneObject> Kidbag_1;
    Ref<SceneObject> Kidbag_2;
    Ref<SceneObject> KidSit_1;
    Ref<SceneObject> KidSit_2;
    Ref<SceneObject> BagInHand;
    Ref<SceneObject> BagPlaced;
    Ref<SceneObject> KitchenFoodTray_1;
    Ref<SceneObject> KitchenFoodTray_2;
    Ref<SceneObject> KidFoodTray_1;
    Ref<SceneObject> KidFoodTray_2;
    Ref<SceneObject> TrayInHand;
    std::vector<Ref<SceneObject>> Level_Checkpoints;
    Ref<SceneObject> VF_checkpoint;

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
