#include "platform/engine/ModalPanel.h"

#include "platform/engine/SceneObject.h"

namespace bd {

REGISTER_COMPONENT(ModalPanel, BD_FIELDS(), BD_METHODS());

}  // namespace bd
