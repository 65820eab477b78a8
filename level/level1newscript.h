#pragma once
// The scene objects of the market run of level 0.
// The holder registers itself on its first frame, so its level root must be active by then.
#include "level/MarketRunObjects.h"

namespace bd {

class level1newscript : public MarketRunObjects {
public:
    static Ref<level1newscript> instance;   // the holder registered last

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
