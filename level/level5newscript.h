#pragma once
// The scene objects of the school run of level 5.
// The holder registers itself on its first frame, so its level root must be active by then.
#include "level/SchoolBagsObjects.h"

namespace bd {

class level5newscript : public SchoolBagsObjects {
public:
    static Ref<level5newscript> instance;   // the holder registered last

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
