#pragma once
// A one-off line of help for the car: the first time the vehicle comes to a stop after it has
// driven, the hint (a text object) shows for `seconds` and then hides for the rest of the scene.
// Put it on an object that is active while the vehicle is driven (the car's own canvas).
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class SceneObject;

class ReverseHint final : public Component {
public:
    Ref<SceneObject> vehicle;   // carries the VehicleController
    Ref<SceneObject> hint;      // the line to show, hidden until then
    float seconds = 5;          // how long it stays, in scaled time

    // State.
    bool moved = false;         // the vehicle has driven since the scene started
    bool shown = false;         // the hint has had its turn
    float left = 0;             // seconds still to show

    void OnFrame() override;
};

}  // namespace bd
