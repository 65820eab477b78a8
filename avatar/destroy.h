#pragma once
// Removes its own object DestroyAfter seconds after its first frame (the first removal request
// decides, so asking again every frame changes nothing).
#include "platform/engine/Component.h"

namespace bd {

class destroy : public Script {
public:
    float DestroyAfter = 0.5f;

    void OnFrame() override;
};

}  // namespace bd
