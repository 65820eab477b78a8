/*
 * Turns the two input axes into one displacement a frame and hands it to the object's character
 * controller; without one, the frame does nothing.
 */
#include "platform/physics/AxisWalker.h"

#include "platform/engine/World.h"
#include "platform/physics/CharacterController.h"

namespace bd {

void AxisWalker::OnFrame() {
    World& w = GetWorld();
    auto* cc = Object().GetComponent<CharacterController>();
    if (!cc) return;
    Vec3 move(w.GetInput().GetAxis("Horizontal"), 0, w.GetInput().GetAxis("Vertical"));
    cc->Move(move * (speed * w.DeltaTime()));
}

REGISTER_COMPONENT(AxisWalker, BD_FIELDS(speed), BD_METHODS())

}  // namespace bd
