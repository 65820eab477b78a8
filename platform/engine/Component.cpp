/*
 * Forwards a component's requests to the world of its owning object; routines and scheduled calls
 * are kept there, not in the component. Apart from ObjectRef, these methods need the component to
 * be attached to an object already.
 */
#include "platform/engine/Component.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

Ref<SceneObject> Component::ObjectRef() const { return Ref<SceneObject>(object_); }

World& Component::GetWorld() const { return object_->GetWorld(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && object_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Set before the world is told, so code run by the activation reads the new value.
    enabled_ = enabled;
    SceneObject::NoteChange();
    World& w = GetWorld();
    // On an inactive object, or once destruction is requested, only the flag changes.
    if (!object_->ActiveInHierarchy() || destroyRequested_) return;
    if (enabled) w.ActivateComponent(*this);
    else w.DeactivateComponent(*this);
}

uint64_t Component::StartRoutine(Routine routine) { return GetWorld().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(uint64_t id) { GetWorld().StopRoutine(id); }
void Component::StopAllRoutines() { GetWorld().StopRoutines(*this); }
// A rate of 0 stands for a call that does not repeat.
void Component::Invoke(const std::string& method, double delay) { GetWorld().Schedule(*this, method, delay, 0); }
void Component::InvokeRepeating(const std::string& method, double delay, double rate) {
    GetWorld().Schedule(*this, method, delay, rate);
}
void Component::CancelInvoke(const std::string& method) { GetWorld().CancelScheduled(*this, &method); }
// The null name means every scheduled call of this component.
void Component::CancelInvoke() { GetWorld().CancelScheduled(*this, nullptr); }
bool Component::IsInvoking(const std::string& method) const { return GetWorld().IsScheduled(*this, method); }

}  // namespace bd
