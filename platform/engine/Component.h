#pragma once
// A component lives on one scene object. Hooks, in the order the runtime guarantees:
//   OnCreate      once, the first time the object is active in the hierarchy (even while disabled)
//   OnEnable      each time the component becomes enabled while its object is active
//   OnFirstFrame  once, at the start of the update pass of the frame after it was first enabled
//   OnPhysicsStep each fixed physics step, before the simulation
//   OnFrame       every frame, after the first frame
//   OnAfterFrame  every frame, after the routines and scheduled calls
//   OnGui         the immediate-mode GUI pass (once headless, twice in a window)
//   OnDisable     when disabled, deactivated or destroyed while enabled
//   OnDestroy     when destroyed, only if it was ever created
// Trigger and collision callbacks reach every component of both objects, disabled ones included.
// Every hook may destroy or deactivate its own object; the change takes effect as the runtime rules say.
#include <string>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Routine.h"

namespace bd {

class World;
class SceneObject;

class Component : public Entity {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& Object() const { return *object_; }
    Ref<SceneObject> ObjectRef() const;
    World& GetWorld() const;
    const TypeInfo& Type() const { return *type_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnFirstFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnAfterFrame() {}
    virtual void OnGui() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnCollisionEnter(Collision& collision) {}

    // Routines run to their first wait at once; the returned id stops one of them.
    uint64_t StartRoutine(Routine routine);
    void StopRoutine(uint64_t id);
    void StopAllRoutines();

    // Scheduled calls of a registered button-callable method, by name, in scaled time.
    void Invoke(const std::string& method, double delay);
    void InvokeRepeating(const std::string& method, double delay, double rate);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;   // the owner outlives its components
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;            // OnCreate has run
    bool enableDelivered_ = false;    // OnEnable has run without a matching OnDisable
    bool firstFrameDone_ = false;
    bool firstFramePending_ = false;
    bool destroyRequested_ = false;
};

// Scripts are components with behaviour; the distinction is only for readers.
using Script = Component;

template <class T>
struct HookProbe {
    static constexpr uint32_t Mask() {
        uint32_t m = 0;
        if (!std::is_same_v<decltype(&T::OnCreate), void (Component::*)()>) m |= kHookCreate;
        if (!std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>) m |= kHookEnable;
        if (!std::is_same_v<decltype(&T::OnFirstFrame), void (Component::*)()>) m |= kHookFirstFrame;
        if (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) m |= kHookFrame;
        if (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) m |= kHookAfterFrame;
        if (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) m |= kHookPhysicsStep;
        if (!std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>) m |= kHookDisable;
        if (!std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>) m |= kHookDestroy;
        if (!std::is_same_v<decltype(&T::OnGui), void (Component::*)()>) m |= kHookGui;
        return m;
    }
};

}  // namespace bd

// Registrations (REGISTER_SCRIPT) need the object type; with this a script's source links whatever it includes.
#include "platform/engine/SceneObject.h"
