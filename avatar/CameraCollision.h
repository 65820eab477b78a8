#pragma once
// The camera of the third-person rig, a child of the pivot: stays on a fixed line behind the pivot
// and pulls in when something stands between the pivot and its farthest spot.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class CameraCollision : public Script {
public:
    float minDistance = 1, maxDistance = 4;
    float smooth = 10;             // rate of the move to a new distance
    float CollisionValue = 0.2f;   // factor on an obstacle's distance
    // A nearer distance is taken at once, so the camera never lags inside a wall that came between;
    // only going back out is smoothed. Off: both ways smoothed.
    bool pullInAtOnce = false;
    // Four more lines, this far to the sides of and above and below the centre one, so that the
    // edge of the view (the near plane's width) stops in front of a wall end too. 0: one line.
    float probeRadius = 0;

    // State.
    Vec3 dollyDir;                 // unit direction pivot -> camera, pivot space
    float distance = 0;            // the wanted distance

    void OnCreate() override;
    void OnFrame() override;
    // With pullInAtOnce: the pivot follows her after the every-frame pass, so the probe is taken
    // again from where the pivot ended up, and the camera never shows a frame from inside a wall.
    void OnAfterFrame() override;

private:
    float Probe(const SceneObject& pivot, bool* blocked);   // the distance the way is clear for
};

}  // namespace bd
