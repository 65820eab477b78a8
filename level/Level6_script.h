#pragma once
// A level's scene objects kept for the level's content; no level logic reads them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Level6_script : public Script {
public:
    static Ref<Level6_script> instance;   // the holder registered last

    Ref<SceneObject> LightFire;
    Ref<SceneObject> Bowl_placed;
    Ref<SceneObject> BowlInHand;
    Ref<SceneObject> TrayInHand;
    Ref<SceneObject> Tray_Soup_InHand;
    Ref<SceneObject> Tray_Soup_Placed;
    std::vector<Ref<SceneObject>> Level_Checkpoints;
    Ref<SceneObject> VF_checkpoint;

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
