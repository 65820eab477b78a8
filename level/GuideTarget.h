#pragma once
// Finds where the player must go next, from the level's state alone: the lit task marker whose
// collider is still on (the nearest when two are lit), else in the box level the place she can use
// now (a pick-up place while her hands are empty, a drop place while she carries). Every frame it
// hands that target to the guide arrow, keeps the arrow over the mother (over the car while she
// drives), hides it close to the target or when nothing is lit, and tells the minimap.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;
class CheckpointCube;
class Intertact_time;
class arrowLookat;
class Minimap;

class GuideTarget : public Script {
public:
    static Ref<GuideTarget> instance;

    Ref<arrowLookat> arrow;        // turns to the target; its object is shown and hidden
    Ref<Minimap> minimap;          // may be empty
    float hideWithin = 4;          // metres (flat) from the target where the arrow goes
    float heightOnFoot = 2.6f;     // above the mother's feet
    float heightInCar = 2.1f;      // above the car's base
    float scaleInCar = 1.8f;       // the arrow is seen from farther away behind the car

    void OnCreate() override;
    void OnAfterFrame() override;

    // The target chosen this frame; empty when nothing is lit.
    Ref<SceneObject> Target() const { return target_; }
    // Where the target's trigger is: the point the distance and the pointer refer to.
    Vec3 TargetPoint() const { return targetPoint_; }
    // The body the player moves now: the car while she drives, else the mother.
    SceneObject* Body() const;
    bool ArrowShown() const;

private:
    void FindParts();
    void Choose(Vec3 from);

    std::vector<Ref<CheckpointCube>> markers_;
    std::vector<Ref<Intertact_time>> boxPlaces_;
    bool partsFound_ = false;
    Ref<SceneObject> target_;
    Vec3 targetPoint_;
};

}  // namespace bd
