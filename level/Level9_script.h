#pragma once
// A level's scene objects kept for the level's content; no level logic reads them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Level9_script : public Script {
public:
    static Ref<Level9_script> instance;   // the holder registered last

    Ref<SceneObject> BagsPlaced_1;
    Ref<SceneObject> BagsPlaced_2;
    Ref<SceneObject> BagInHand;
    Ref<SceneObject> BowlPlaced_1;
    Ref<SceneObject> BowlPlaced_2;
    Ref<SceneObject> BowlPlaced_3;
    Ref<SceneObject> BowlPlaced_4;
    Ref<SceneObject> BowlInHand;
    Ref<SceneObject> Breakfast_Tray_1;
    Ref<SceneObject> Breakfast_Tray_2;
    Ref<SceneObject> TrayInHand;
    Ref<SceneObject> Husband_sit;
    Ref<SceneObject> Husband_Ready;
    std::vector<Ref<SceneObject>> Level_Checkpoints;
    Ref<SceneObject> VF_checkpoint;

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
