#pragma once
// The scene objects of the market run of level 3.
// The holder registers itself on its first frame, so its level root must be active by then.
#include "level/MarketRunObjects.h"

namespace bd {

class Level2_script : public MarketRunObjects {
public:
    static Ref<Level2_script> instance;   // the holder registered last

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
