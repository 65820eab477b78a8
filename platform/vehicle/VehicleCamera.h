#pragma once
// The chase camera of the car and the bikes: after every frame's movement it glides to a point
// behind and above its target, along the target's heading, and looks at the target. Without a
// target it stays where it is. Moves in scaled time, so a paused game holds it.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class VehicleCamera final : public Component {
public:
    Ref<SceneObject> target;   // what it follows; scripts switch it (the chosen rider)
    float distance = 6;        // behind the target, along its flattened forward axis
    float height = 2.5f;       // above the target's pivot
    float followSpeed = 0;     // how fast it closes the gap, per second; 0 sits on the point at once

    void OnAfterFrame() override;
};

}  // namespace bd
