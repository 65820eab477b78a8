#pragma once
// The chase camera of the car and the bikes: after every frame's movement it glides to a point
// behind and above its target, along the target's heading, and looks at the target. Without a
// target it stays where it is. Moves in scaled time, so a paused game holds it.
//
// It keeps the target in sight: a ball of `clearance` cast from the target's roof towards the wanted
// spot pulls the camera in front of the first solid collider on the way (triggers, the target and
// whatever rides in it are not in the way), that far from it on every side, at once, and eases it back out when the way clears. When it is switched
// on (boarding) it starts on its spot rather than gliding there from wherever it was left.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class VehicleCamera final : public Component {
public:
    Ref<SceneObject> target;   // what it follows; scripts switch it (the chosen rider)
    float distance = 6;        // behind the target, along its flattened forward axis
    float height = 2.5f;       // above the target's pivot
    float followSpeed = 0;     // how fast it closes the gap, per second; 0 sits on the point at once
    float lookHeight = 1.2f;   // the point above the pivot it looks at and casts from (the roof)
    float clearance = 0.4f;    // kept between the camera and any solid it is pulled in by; more than
                               // the reach of its near plane's corners
    float minDistance = 0.3f;  // never nearer the roof point than this, whatever is in the way

    void OnEnable() override;
    void OnAfterFrame() override;

private:
    Vec3 Wanted(const SceneObject& t) const;
    float ClearReach(const SceneObject& t, Vec3 from, Vec3 to) const;

    Vec3 free_;                // the glide's point, before anything pulled it in
    float reach_ = -1;         // how far from the roof point it may be now; < 0: not yet placed
};

}  // namespace bd
