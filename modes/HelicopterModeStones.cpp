#include "modes/HelicopterModeStones.h"

#include <array>

#include "modes/RockStretch.h"
#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

namespace {

// The helicopter course's own stretches, tested in this order.
constexpr std::array<RockStretch, 10> kStretches{{
    {1400, 1430},
    {850, 935},
    {-200, 130},
    {-1820, -1560},
    {-3300, -2965},
    {-3950, -3733},
    {-6500, -6245},
    {-8550, -8370},
    {-9800, -9500},
    {RockStretch::kOpenEnd, -11080},   // the end of the course and everything beyond it
}};

}  // namespace

void HelicopterModeStones::OnFrame() {
    float z = Object().Position().z;
    bool inside = false;
    for (const RockStretch& s : kStretches)
        if (s.Holds(z)) inside = true;
    Vehicles_State = !inside;
}

void HelicopterModeStones::OnCollisionEnter(Collision& collision) {
    if (collision.Object().CompareTag("Bullet")) StartRoutine(bulletHit());
}

Routine HelicopterModeStones::bulletHit() {
    // The level timer's own "timeChekker" lives on another script, so this cancels nothing here and
    // the timer keeps running; the frozen time scale stops it anyway.
    CancelInvoke("timeChekker");
    co_await Wait(0.3f);
    Levelfail->SetActive(true);
    GetWorld().SetTimeScale(0);
}

REGISTER_SCRIPT(HelicopterModeStones, BD_FIELDS(Vehicles_State, Levelfail), BD_METHODS());

}  // namespace bd
