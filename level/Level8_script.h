#pragma once
// A level's scene objects kept for the level's content; no level logic reads them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Level8_script : public Script {
public:
    static Ref<Level8_script> instance;   // the holder registered last

    Ref<SceneObject> Kid_sit_1;
    Ref<SceneObject> Kid_sit_2;
    Ref<SceneObject> Girl_standing;
    Ref<SceneObject> Boy_standing;
    Ref<SceneObject> Husband_sit;
    Ref<SceneObject> Husband_sleep;
    Ref<SceneObject> kid_sleep_1;
    Ref<SceneObject> kid_sleep_2;
    Ref<SceneObject> Door;
    std::vector<Ref<SceneObject>> Level_Checkpoints;
    Ref<SceneObject> VF_checkpoint;

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
