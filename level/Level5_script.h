#pragma once
// The scene objects of the school run of level 4.
// The holder registers itself on its first frame, so its level root must be active by then.
#include "level/SchoolBagsObjects.h"

namespace bd {

class Level5_script : public SchoolBagsObjects {
public:
    static Ref<Level5_script> instance;   // the holder registered last

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
