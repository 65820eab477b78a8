/*
 * Picks one bike model once, on the first frame, by switching mesh renderers, then copies the
 * physics wheels' world angles to the visible wheels every frame.
 */
#include "avatar/CycleWheelMovement.h"

#include "level/GameConstant.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"

namespace bd {

namespace {
// The object and all its descendants, depth first, inactive ones included.
void ShowModel(SceneObject& o, bool shown) {
    // The "steer" mesh keeps whatever visibility it had, but its children are still visited.
    if (o.Name() != "steer")
        if (auto* r = o.GetComponent<MeshRenderer>()) r->SetEnabled(shown);
    // Hidden even in the selected model, overriding the line above.
    if (o.Name() == "cycleHandle")
        if (auto* r = o.GetComponent<MeshRenderer>()) r->SetEnabled(false);
    for (SceneObject* c : o.Children()) ShowModel(*c, shown);
}
}  // namespace

void CycleWheelMovement::OnFirstFrame() {
    // An index outside the list hides every model.
    for (size_t i = 0; i < bikes.size(); ++i) ShowModel(*bikes.at(i), int(i) == GameConstant::currentBike);
}

void CycleWheelMovement::OnFrame() {
    cycleWheelBack->SetEulerAngles(WheelBack->EulerAngles());
    cycleWheelFront->SetEulerAngles(WheelFront->EulerAngles());
}

REGISTER_SCRIPT(CycleWheelMovement, BD_FIELDS(WheelFront, WheelBack, cycleWheelFront, cycleWheelBack, bikes),
                BD_METHODS())

}  // namespace bd
