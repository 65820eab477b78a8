/*
 * Overwrites the rotation of a "Traffic" object for as long as it stays in the trigger, so a turn
 * the car makes inside is replaced at the next stay call.
 */
#include "modes/setXAxisForNavMesh.h"

#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

void setXAxisForNavMesh::OnTriggerStay(Collider& other) {
    if (!other.Object().CompareTag("Traffic")) return;
    GetWorld().Log("settle x direction ");
    Vec3 own = Object().EulerAngles();
    other.Object().SetEulerAngles({x_Axis_Val, own.y, own.z});
}

REGISTER_SCRIPT(setXAxisForNavMesh, BD_FIELDS(x_Axis_Val), BD_METHODS());

}  // namespace bd
