#pragma once
// The scene objects of the market run of level 8.
// The holder registers itself on its first frame, so its level root must be active by then.
#include "level/MarketRunObjects.h"

namespace bd {

class level9newscript : public MarketRunObjects {
public:
    static Ref<level9newscript> instance;   // the holder registered last

    void OnFirstFrame() override { instance = this; }
};

}  // namespace bd
