/*
 * Registers the light's fields; it has no methods to register.
 */
#include "platform/engine/Light.h"

#include "platform/engine/SceneObject.h"

namespace bd {

REGISTER_COMPONENT(Light, BD_FIELDS(type, color, intensity, range), BD_METHODS());

}  // namespace bd
