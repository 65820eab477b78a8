#pragma once
// On the player of the stones courses: inside a rock stretch the traffic stops and the flag that
// the rocks read goes false; past set distances the plane appears and the rail starts moving.
#include <vector>

#include "platform/engine/Animator.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class Stones : public Script {
public:
    Ref<SceneObject> Plane;
    Ref<SceneObject> Rail;                 // carries the rail's animator
    bool Vehicles_State = true;            // false while the player is inside a rock stretch
    float RailsDistance = -1200;           // the rail starts once the player's z is at or below this

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    std::vector<Ref<SceneObject>> Vehicles;   // every "Vehicles" object, found on the first frame
    Ref<Animator> anim;                       // the traffic animator switched last
    Ref<SceneObject> Allvehicles;             // the "AllVehicles" object, found on the first frame
};

}  // namespace bd
