#pragma once
// Takes a family member out of the scene when its trigger volume touches its goal: the mother (it
// boards the car with her) or, in level 4, the "WalkEND" spot.
#include "platform/engine/Component.h"

namespace bd {

class HusbandIntoCar : public Script {
public:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace bd
