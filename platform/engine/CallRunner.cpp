/*
 * Carries out one wired call by resolving its target handle when the call runs, so a target
 * destroyed by an earlier call is noticed here. The setActive flag picks between switching an
 * object and invoking a method found by name on the component's type.
 */
#include "platform/engine/CallRunner.h"

#include <exception>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void RunCall(World& world, const Call& call) {
    Entity* target = call.target.Resolve();
    if (!target) {
        world.Error("error in call " + call.text +
                    (call.target.IsNull() ? ": it has no target" : ": the target no longer exists"));
        return;
    }
    if (call.setActive) {
        // The content may wire SetActive to a component's handle; it means that component's object.
        auto* object = dynamic_cast<SceneObject*>(target);
        // A component is not a SceneObject, so the cast above gives null for it and its owner is
        // used instead.
        if (auto* c = dynamic_cast<Component*>(target)) object = &c->Object();
        try {
            object->SetActive(call.argument.AsBool());
        } catch (const std::exception& e) {
            world.Error("error in call " + call.text + ": " + e.what());
        }
        return;
    }
    auto* component = dynamic_cast<Component*>(target);
    if (!component) {
        world.Error("error in call " + call.text + ": the target is not a component");
        return;
    }
    const MethodInfo* method = component->Type().FindMethod(call.method);
    if (!method) {
        world.Error("error in call " + call.text + ": " + component->Type().name + " has no callable method " +
                    call.method);
        return;
    }
    std::vector<Value> args;
    if (!call.argument.IsNull()) args.push_back(call.argument);
    // The lambda refers to locals of this function, so it must run before RunCall returns.
    world.Guard(component, call.method.c_str(), [&] { method->invoke(*component, args); });
}

}  // namespace bd
