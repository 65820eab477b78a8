#pragma once
// The value hub on "gameScenario" through which the bike mode's on-screen buttons (and the vehicle
// package's own controls) pass throttle, steering and reverse. It keeps the last value written.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace bd {

class VehicleController;

class controlHub : public Script {
public:
    float Vertical = 0;              // forward/backward
    float Horizontal = 0;            // steering
    float VerticalMassShift = 0, HorizontalMassShift = 0;   // the rider leaning along and across
    bool ESPMode = false, rearBrakeOn = false, restartBike = false, fullRestartBike = false, reverse = false;
    // The bike these values drive, handed over every frame; empty: the hub only holds them. The mass
    // shifts, the stability mode and the restart flags have no counterpart in our vehicle.
    Ref<VehicleController> vehicle;

    void OnFirstFrame() override;
    void OnFrame() override;

    void Accelerate(float race);
    void Reverse(float race);
    void ReverseUp(float race);
    void RightLeftMove(float rightleftval);
    void reverseButtonClicked();
    void reverseButtonClickedUp();
    void ResetScene();
};

}  // namespace bd
