#include "modes/Stones.h"

#include <array>

#include "modes/RockStretch.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

// Which traffic a stretch stops.
enum class Stops { EveryVehicle, AllVehicles };

struct StonesStretch {
    RockStretch z;
    Stops stops;
};

// Checked in this order; the first that holds decides. They do not overlap.
constexpr std::array<StonesStretch, 11> kStretches{{
    {{1400, 1430}, Stops::EveryVehicle},            // A1
    {{850, 935}, Stops::EveryVehicle},              // A2
    {{-200, 130}, Stops::EveryVehicle},             // A3
    {{-1820, -1560}, Stops::EveryVehicle},          // A4
    {{-3300, -2965}, Stops::EveryVehicle},          // A5
    {{-3794, -3733}, Stops::EveryVehicle},          // A6
    {{-9376, -9240}, Stops::AllVehicles},           // B1
    {{-8280, -7985}, Stops::AllVehicles},           // B2
    {{-6520, -6227}, Stops::AllVehicles},           // B3
    {{-4802.6, -4585.07, true}, Stops::AllVehicles},// B4, measured in double
    {{-11000, -10100}, Stops::AllVehicles},         // B5
}};

const StonesStretch* StretchAt(float z) {
    for (const StonesStretch& s : kStretches)
        if (s.z.Holds(z)) return &s;
    return nullptr;
}

}  // namespace

void Stones::OnFirstFrame() {
    Vehicles.clear();
    for (SceneObject* v : GetWorld().FindAllWithTag("Vehicles")) Vehicles.emplace_back(v);
    Allvehicles = GetWorld().FindWithTag("AllVehicles");
}

void Stones::OnFrame() {
    float z = Object().Position().z;
    if (const StonesStretch* s = StretchAt(z)) {
        Vehicles_State = false;
        if (s->stops == Stops::EveryVehicle) {
            for (const Ref<SceneObject>& v : Vehicles) {
                anim = v->GetComponent<Animator>();
                anim->SetEnabled(false);
            }
        } else {
            anim = Allvehicles->GetComponent<Animator>();
            anim->SetEnabled(false);
        }
    } else {
        // Only the "Vehicles" traffic resumes: the "AllVehicles" traffic stays stopped for good.
        for (const Ref<SceneObject>& v : Vehicles) {
            Vehicles_State = true;
            anim = v->GetComponent<Animator>();
            anim->SetEnabled(true);
        }
    }
    if (z <= -865) Plane->SetActive(true);
    if (z <= RailsDistance) Ref<Animator>(Rail->GetComponent<Animator>())->SetEnabled(true);
}

REGISTER_SCRIPT(Stones, BD_FIELDS(Plane, Rail, Vehicles_State, RailsDistance), BD_METHODS());

}  // namespace bd
