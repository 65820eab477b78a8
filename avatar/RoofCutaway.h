#pragma once
// Cuts a building open while the one the player plays is inside it: the roof (and whatever hangs
// from it) stops drawing, so the camera above and behind her looks into the room instead of at the
// roof. Only drawing changes; colliders stay. Put it on the building; the interior is a world box.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class RoofCutaway : public Script {
public:
    Vec3 centre;                            // the interior, world space
    Vec3 size{1, 1, 1};
    std::vector<Ref<SceneObject>> watched;  // the mother, the car: inside when an active one is
    std::vector<Ref<SceneObject>> hidden;   // drawn only while nobody watched is inside

    // State.
    bool cut = false;

    void OnFrame() override;
};

}  // namespace bd
