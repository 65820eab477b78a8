#pragma once
// An object of the forest course that exists only above a forest level number (from level 6 on
// with the default limit).
#include "platform/engine/Component.h"

namespace bd {

class FromLevelSix : public Script {
public:
    float upperLimit = 5;

    void OnFirstFrame() override;
};

}  // namespace bd
