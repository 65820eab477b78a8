/*
 * Registers Canvas with its sortingOrder field and no callable methods.
 */
#include "platform/engine/Canvas.h"

#include "platform/engine/SceneObject.h"

namespace bd {

REGISTER_COMPONENT(Canvas, BD_FIELDS(sortingOrder), BD_METHODS());

}  // namespace bd
