/*
 * Runs a state machine whose current state selects a keyframe clip, and poses child objects from
 * that clip. Each frame takes at most one transition, advances the state's time, then blends the
 * keys around that time into each target's local position and rotation. Scripts steer it by
 * playing a state directly or through the named parameters that transitions test.
 */
#include "platform/engine/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace bd {

REGISTER_STRUCT(AnimKey, BD_FIELDS(time, position, rotation))
REGISTER_STRUCT(AnimTrack, BD_FIELDS(target, keys))
REGISTER_STRUCT(AnimClip, BD_FIELDS(state, length, loop, next, tracks))
REGISTER_STRUCT(AnimTransition, BD_FIELDS(from, to, boolParameter, value, floatParameter, above, below))

void Animator::Play(const std::string& name) {
    // An unknown name is reported but still entered and counted.
    if (!HasState(name))
        GetWorld().Error("warning in " + Object().Path() + " Animator.Play: no state named \"" + name + "\"");
    Enter(name);
    ++playCount;
}

// Restarts the time even when the state is already current, so replaying a state starts it over.
void Animator::Enter(const std::string& name) {
    state = name;
    stateTime = 0;
}

void Animator::OnFrame() {
    for (const AnimTransition& t : transitions) {
        // Skipping transitions into the current state keeps a condition that stays true from
        // restarting it every frame. An empty from matches any state.
        if (t.to == state || (!t.from.empty() && t.from != state)) continue;
        // The bool parameter takes precedence over the float one, both float bounds are exclusive,
        // and a transition naming neither never fires.
        bool fits = !t.boolParameter.empty() ? GetBool(t.boolParameter) == t.value
                    : !t.floatParameter.empty() ? GetFloat(t.floatParameter) > t.above && GetFloat(t.floatParameter) < t.below
                                                : false;
        if (fits) {
            Enter(t.to);
            break;   // one transition a frame, like a state machine that settles over frames
        }
    }
    stateTime += GetWorld().DeltaTime() * speed;
    Pose();
}

void Animator::Pose() {
    // The cached clip index and targets are rebound when the state changes or they no longer fit
    // clips; the size check keeps trackTargets_[i] valid in the loop below.
    bool stale = clip_ < 0 || clip_ >= static_cast<int>(clips.size()) || clips[clip_].state != state ||
                 trackTargets_.size() != clips[clip_].tracks.size();
    if (clipState_ != state || stale) {
        clipState_ = state;
        clip_ = -1;
        // With no break, the last clip listed for a state wins.
        for (size_t i = 0; i < clips.size(); ++i)
            if (clips[i].state == state) clip_ = static_cast<int>(i);
        trackTargets_.clear();
        if (clip_ >= 0)
            for (const AnimTrack& t : clips[clip_].tracks) trackTargets_.push_back(Ref<SceneObject>(Object().FindChild(t.target)));
    }
    if (clip_ < 0) return;
    const AnimClip& c = clips[clip_];
    float t = stateTime;
    if (c.length > 0 && t >= c.length) {
        if (c.loop) {
            t = std::fmod(t, c.length);
        } else if (!c.next.empty()) {
            // Nothing is posed on this frame: the next clip starts from time 0 on the following
            // one, and any overshoot is dropped.
            Enter(c.next);
            return;
        } else {
            t = c.length;
        }
    }
    for (size_t i = 0; i < c.tracks.size(); ++i) {
        SceneObject* target = trackTargets_[i].Get();
        const auto& keys = c.tracks[i].keys;
        if (!target || keys.empty()) continue;   // a clip naming a missing child poses the rest
        // Finds the last key at or before t, which relies on keys sorted by time. With keys at 0,
        // 1 and 2 and t = 1.5, k is 1 and f is 0.5. Past the last key b equals a, so f is 0 and
        // that pose holds.
        size_t k = 0;
        while (k + 1 < keys.size() && keys[k + 1].time <= t) ++k;
        const AnimKey& a = keys[k];
        const AnimKey& b = k + 1 < keys.size() ? keys[k + 1] : a;
        float f = b.time > a.time ? (t - a.time) / (b.time - a.time) : 0.0f;
        target->SetLocalPosition(Lerp(a.position, b.position, f));
        target->SetLocalRotation(Slerp(Quat::Euler(a.rotation), Quat::Euler(b.rotation), f));
    }
}

bool Animator::GetBool(const std::string& name) const {
    // An unset parameter reads as false without being added, so a transition waiting for false
    // fits before anyone sets it.
    auto it = bools.find(name);
    return it != bools.end() && it->second;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

bool Animator::HasState(const std::string& name) const {
    return std::find(states.begin(), states.end(), name) != states.end() ||
           std::any_of(clips.begin(), clips.end(), [&](const AnimClip& c) { return c.state == name; });
}

void Animator::OnCreate() {
    // A state set before creation (by the content or an early script) wins over the default.
    if (!state.empty()) return;
    state = !defaultState.empty() ? defaultState : states.empty() ? std::string() : states.front();
    stateTime = 0;
}

REGISTER_COMPONENT(Animator, BD_FIELDS(states, defaultState, state, bools, floats, speed, playCount, clips, transitions, stateTime),
                   BD_METHODS(Play, SetBool, SetFloat, GetBool, GetFloat));

}  // namespace bd
