#pragma once
// A traffic waypoint: a car standing in it is sent on to the next waypoint, whose collider is
// switched off for a second so that the car is not caught by it on the way in.
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"

namespace bd {

class NextDestination : public Script {
public:
    Ref<SceneObject> nextPoint;   // the next waypoint; it has a box collider

    void OnTriggerStay(Collider& other) override;

private:
    Routine colliderBackOn(Ref<BoxCollider> box);
};

}  // namespace bd
