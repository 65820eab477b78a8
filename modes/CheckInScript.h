#pragma once
// A police check-in point: the policemen standing at it are hidden at first, and each policeman who
// walks in takes the next place (the count is shared by every point and outlives the scene).
// Raising DisablePoliceMan(n) hides policeman n (from 1) at every enabled point.
#include <cstdint>
#include <vector>

#include "modes/ClassEvent.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class CheckInScript : public Script {
public:
    using disablepoliceman = ClassEvent<int32_t>;
    static disablepoliceman DisablePoliceMan;

    std::vector<Ref<SceneObject>> policemen;   // in filling order

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;

private:
    void DeactivatePoliceMan(int32_t index);
    // Policeman n (from 1) stands at position n - 1; numbers outside the list have no place.
    bool HasPlace(int n) const { return n >= 1 && n <= static_cast<int>(policemen.size()); }

    uint64_t subscription_ = 0;
};

}  // namespace bd
