/*
 * Registers CanvasGroup with its three fields and no callable methods.
 */
#include "platform/engine/CanvasGroup.h"

#include "platform/engine/SceneObject.h"

namespace bd {

REGISTER_COMPONENT(CanvasGroup, BD_FIELDS(alpha, interactable, blocksRaycasts), BD_METHODS());

}  // namespace bd
