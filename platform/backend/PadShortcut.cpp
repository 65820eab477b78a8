/*
 * Registers PadShortcut with its one field, `button`, and no methods.
 */
#include "platform/backend/PadShortcut.h"

namespace bd {

REGISTER_COMPONENT(PadShortcut, BD_FIELDS(button), BD_METHODS());

}  // namespace bd
