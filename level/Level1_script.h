#pragma once
// A level's scene objects kept for the level's content; no level logic reads them.
// The holder registers itself on its first frame, so its level root must be active by then.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Level1_script : public Script {
public:
    static Ref<Level1_script> instance;   // the holder registered last

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
