/*
 * Registers a holder without fields; its instance reference is all it offers.
 */
#include "level/Level1_script.h"

#include "platform/engine/Registry.h"

namespace bd {

Ref<Level1_script> Level1_script::instance;

REGISTER_SCRIPT(Level1_script, BD_FIELDS(), BD_METHODS());

}  // namespace bd
