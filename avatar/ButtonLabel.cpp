#include "avatar/ButtonLabel.h"

#include "avatar/CheckpointCube.h"
#include "level/Manager.h"
#include "platform/engine/Registry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Text.h"

namespace bd {

SceneObject* ButtonLabel::Button() const {
    if (button) return button.Get();
    CheckpointCube* cube = Object().GetComponent<CheckpointCube>();
    return cube ? cube->InteractButton.Get() : nullptr;
}

// Runs in the frame the button appears (triggers come first), so it is never seen with another label.
void ButtonLabel::OnFrame() {
    Manager* m = Manager::instance.Get();
    SceneObject* b = Button();
    if (!m || !b || !b->ActiveSelf() || m->CurrentTrigger.Get() != &Object()) return;
    if (Text* t = b->GetComponentInChildren<Text>(); t && t->text != label) t->text = label;
}

REGISTER_SCRIPT(ButtonLabel, BD_FIELDS(label, button), BD_METHODS())

}  // namespace bd
