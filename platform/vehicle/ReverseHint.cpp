/*
 * Each frame either counts down the visible hint or watches the car's speed for a drive followed
 * by a stop.
 */
#include "platform/vehicle/ReverseHint.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/vehicle/VehicleController.h"

namespace bd {

namespace {
// With two thresholds, a car creeping at 0.5 counts neither as having driven nor as standing.
constexpr float kMoving = 1.0f;      // units per second: it has really driven
constexpr float kStanding = 0.05f;   // and now it stands
}  // namespace

void ReverseHint::OnFrame() {
    SceneObject* line = hint.Get();
    if (!line) return;
    // Comes before the vehicle checks, so the hint still times out if the car is disabled or gone.
    if (left > 0) {
        left -= GetWorld().DeltaTime();
        if (left <= 0) line->SetActive(false);
        return;
    }
    SceneObject* v = vehicle.Get();
    auto* car = v ? v->GetComponent<VehicleController>() : nullptr;
    if (shown || !car || !car->Enabled() || !v->ActiveInHierarchy()) return;
    if (std::fabs(car->speed) > kMoving) moved = true;
    if (moved && std::fabs(car->speed) < kStanding) {
        shown = true;
        left = seconds;
        line->SetActive(true);
    }
}

REGISTER_COMPONENT(ReverseHint, BD_FIELDS(vehicle, hint, seconds, moved, shown, left), BD_METHODS());

}  // namespace bd
