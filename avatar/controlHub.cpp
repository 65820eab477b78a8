/*
 * Handlers store axis values and flags in fields, and OnFrame copies them into the vehicle's
 * input. A value holds until another call overwrites it, so releasing a control needs its own
 * call, such as Accelerate(0). The throttle handlers and the reverse button share one reverse
 * flag, and the last call before a frame wins.
 */
#include "avatar/controlHub.h"

#include <string>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/vehicle/VehicleController.h"

namespace bd {

// Clears only reverse; the other fields keep the values they start with.
void controlHub::OnFirstFrame() { reverse = false; }

void controlHub::OnFrame() {
    if (!vehicle) return;
    VehicleInput& in = vehicle->input;
    in.throttle = Vertical;
    in.steer = Horizontal;
    in.reverse = reverse;
    in.brake = rearBrakeOn ? 1.0f : 0.0f;
}

void controlHub::Accelerate(float race) {
    VerticalMassShift = race;
    Vertical = race;
    reverse = false;
}

void controlHub::Reverse(float race) {
    Vertical = race;
    reverse = true;
    VerticalMassShift = race;
}

// Leaves the same state as Accelerate: forward gear, with race as the throttle.
void controlHub::ReverseUp(float race) {
    Vertical = race;
    reverse = false;
    VerticalMassShift = race;
}

void controlHub::RightLeftMove(float rightleftval) {
    HorizontalMassShift = rightleftval;
    Horizontal = rightleftval;
}

void controlHub::reverseButtonClicked() {
    reverse = true;
    rearBrakeOn = true;
    GetWorld().Log(std::string("Reverse Button") + (reverse ? "True" : "False"));
}

void controlHub::reverseButtonClickedUp() {
    reverse = false;
    rearBrakeOn = false;
}

void controlHub::ResetScene() { GetWorld().LoadScene(GetWorld().SceneIndex()); }

REGISTER_SCRIPT(controlHub,
                BD_FIELDS(Vertical, Horizontal, VerticalMassShift, HorizontalMassShift, ESPMode, rearBrakeOn,
                          restartBike, fullRestartBike, reverse, vehicle),
                BD_METHODS(Accelerate, Reverse, ReverseUp, RightLeftMove, reverseButtonClicked, reverseButtonClickedUp,
                           ResetScene))

}  // namespace bd
