/*
 * Registers the label component with its four fields and no methods.
 */
#include "platform/engine/Text.h"

#include "platform/engine/SceneObject.h"

namespace bd {

REGISTER_COMPONENT(Text, BD_FIELDS(text, fontSize, color, alignment), BD_METHODS());

}  // namespace bd
