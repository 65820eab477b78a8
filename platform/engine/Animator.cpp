#include "platform/engine/Animator.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

void Animator::Play(const std::string& name) {
    if (!HasState(name))
        GetWorld().Error("warning in " + Object().Path() + " Animator.Play: no state named \"" + name + "\"");
    state = name;
    ++playCount;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

bool Animator::HasState(const std::string& name) const {
    return std::find(states.begin(), states.end(), name) != states.end();
}

void Animator::OnCreate() {
    // A state set before creation (by the content or an early script) wins over the default.
    if (!state.empty()) return;
    state = !defaultState.empty() ? defaultState : states.empty() ? std::string() : states.front();
}

REGISTER_COMPONENT(Animator, BD_FIELDS(states, defaultState, state, bools, floats, speed, playCount),
                   BD_METHODS(Play, SetBool, SetFloat, GetBool, GetFloat));

}  // namespace bd
