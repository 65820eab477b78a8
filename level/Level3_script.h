#pragma once
// A level's scene objects kept for the level's content; no level logic reads them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Level3_script : public Script {
public:
    static Ref<Level3_script> instance;   // the holder registered last

    Ref<SceneObject> Girl_sleep;
    Ref<SceneObject> Boy_sleep;
    Ref<SceneObject> Girl_ready;
    Ref<SceneObject> Boy_ready;
    Ref<SceneObject> Bags;
    Ref<SceneObject> BagInhand;
    Ref<SceneObject> BagsOnShoulders1;
    Ref<SceneObject> BagsOnShoulders2;
    std::vector<Ref<SceneObject>> Level_Checkpoints;
    std::vector<Ref<SceneObject>> TaskObjects;

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
