/*
 * Turns trigger enter and exit callbacks into world log lines naming the other collider's object.
 */
#include "platform/physics/TriggerLogger.h"

#include "platform/engine/World.h"
#include "platform/physics/Collider.h"

namespace bd {

void TriggerLogger::OnTriggerEnter(Collider& other) {
    // The fallback name is read on each call, so renaming the object changes later lines.
    GetWorld().Log((label.empty() ? Object().Name() : label) + ": enter " + other.Object().Name());
}

void TriggerLogger::OnTriggerExit(Collider& other) {
    GetWorld().Log((label.empty() ? Object().Name() : label) + ": exit " + other.Object().Name());
}

REGISTER_COMPONENT(TriggerLogger, BD_FIELDS(label), BD_METHODS())

}  // namespace bd
