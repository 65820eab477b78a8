#include "platform/engine/Button.h"

#include "platform/engine/CallRunner.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return;
    // A copy: a call may rewire or destroy this button while the list runs.
    std::vector<Call> calls = onClick;
    World& world = GetWorld();
    for (const Call& call : calls) RunCall(world, call);
}

bool CanPress(const Button& button, std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    const SceneObject& self = button.Object();
    if (!self.ActiveInHierarchy()) return refuse("the object is inactive");
    if (!button.Enabled()) return refuse("the button is disabled");
    if (!button.interactable) return refuse("the button is not interactable");
    bool underCanvas = false;
    for (const SceneObject* o = &self; o; o = o->Parent()) {
        for (const Canvas* canvas : o->GetComponents<Canvas>()) {
            underCanvas = true;
            if (!canvas->Enabled()) return refuse("the canvas on " + o->Path() + " is disabled");
        }
        for (const CanvasGroup* group : o->GetComponents<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            if (!group->interactable) return refuse("the canvas group on " + o->Path() + " is not interactable");
            if (!group->blocksRaycasts) return refuse("the canvas group on " + o->Path() + " lets touches through");
        }
    }
    if (!underCanvas) return refuse("there is no canvas above the button");
    return true;
}

REGISTER_COMPONENT(Button, BD_FIELDS(interactable, onClick, normalColor, pressedColor, disabledColor),
                   BD_METHODS(Click));

}  // namespace bd
