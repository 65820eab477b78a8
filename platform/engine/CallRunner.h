#pragma once
// Runs one wiring from the content (a button's click list, scene switches).
#include "platform/engine/Registry.h"

namespace bd {

class World;

// SetActive wiring switches the target object; a method wiring calls the registered method on the
// target component with the call's argument (none when it is null). A failure — an empty target, a
// missing method, a bad argument, an exception inside the method — writes one error line naming the
// call and returns; the caller goes on with its next call. May activate, deactivate or destroy anything.
void RunCall(World& world, const Call& call);

}  // namespace bd
