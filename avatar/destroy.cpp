/*
 * Passes the object and its delay to the world, which does the removal.
 */
#include "avatar/destroy.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void destroy::OnFrame() { GetWorld().Destroy(Object(), DestroyAfter); }

REGISTER_SCRIPT(destroy, BD_FIELDS(DestroyAfter), BD_METHODS())

}  // namespace bd
