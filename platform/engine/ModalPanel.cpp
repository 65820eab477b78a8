#include "platform/engine/ModalPanel.h"

#include "platform/engine/SceneObject.h"

namespace bd {

void ModalPanel::OnEnable() {
    for (Ref<SceneObject>& o : hide) {
        if (!o || !o->ActiveSelf()) continue;
        o->SetActive(false);
        hidden_.push_back(o);
    }
}

void ModalPanel::OnDisable() {
    // Taken first: showing a control may run hooks that show or hide this panel again.
    std::vector<Ref<SceneObject>> back = std::move(hidden_);
    hidden_.clear();
    for (Ref<SceneObject>& o : back)
        if (o && !o->IsDestroyRequested()) o->SetActive(true);
}

REGISTER_COMPONENT(ModalPanel, BD_FIELDS(hide), BD_METHODS());

}  // namespace bd
