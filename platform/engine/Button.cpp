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
    // Asked of every button on screen each frame by the bot and the gamepad: the reason is only
    // put into words for a caller that wants it, and nothing is listed on the way.
    auto refuse = [why](const char* reason, const SceneObject* on = nullptr, const char* rest = "") {
        if (why) *why = on ? reason + on->Path() + rest : std::string(reason);
        return false;
    };
    const SceneObject& self = button.Object();
    if (!self.ActiveInHierarchy()) return refuse("the object is inactive");
    if (!button.Enabled()) return refuse("the button is disabled");
    if (!button.interactable) return refuse("the button is not interactable");
    bool underCanvas = false;
    for (const SceneObject* o = &self; o; o = o->Parent()) {
        for (const auto& c : o->Components()) {
            if (!SceneObject::Is<Canvas>(*c)) continue;
            underCanvas = true;
            if (!c->Enabled()) return refuse("the canvas on ", o, " is disabled");
        }
        for (const auto& c : o->Components()) {
            if (!SceneObject::Is<CanvasGroup>(*c)) continue;
            const auto& group = static_cast<const CanvasGroup&>(*c);
            if (!group.Enabled()) continue;
            if (!group.interactable) return refuse("the canvas group on ", o, " is not interactable");
            if (!group.blocksRaycasts) return refuse("the canvas group on ", o, " lets touches through");
        }
    }
    if (!underCanvas) return refuse("there is no canvas above the button");
    return true;
}

REGISTER_COMPONENT(Button, BD_FIELDS(interactable, onClick, normalColor, pressedColor, disabledColor),
                   BD_METHODS(Click));

}  // namespace bd
