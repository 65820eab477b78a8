#pragma once
// A character's animation state machine: the current state by name, the bool and float parameters
// the scripts set, parameter-driven transitions, and short keyframed clips that pose child objects
// (a door leaf swinging, arms carrying). Clips play in scaled time, the same headless and in a window.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace bd {

// The local pose of one child at a moment of a clip.
struct AnimKey {
    float time = 0;
    Vec3 position;
    Vec3 rotation;   // Euler degrees
};
BD_DECLARE_STRUCT(AnimKey);

// One posed child: a path below the animator's object ("Arms/Left"), and its keys in time order.
struct AnimTrack {
    std::string target;
    std::vector<AnimKey> keys;
};
BD_DECLARE_STRUCT(AnimTrack);

struct AnimClip {
    std::string state;          // the state this clip plays in
    float length = 1;
    bool loop = false;
    std::string next;           // entered when a clip that does not loop has played to its end
    std::vector<AnimTrack> tracks;
};
BD_DECLARE_STRUCT(AnimClip);

// Enters `to` when the parameter matches, from `from` (empty: from any other state).
// A bool condition names `bool` and `value`; a float condition names `float` with `above` or `below`.
struct AnimTransition {
    std::string from;
    std::string to;
    std::string boolParameter;
    bool value = true;
    std::string floatParameter;
    float above = -1e30f;
    float below = 1e30f;
};
BD_DECLARE_STRUCT(AnimTransition);

class Animator : public Component {
public:
    std::vector<std::string> states;        // the state names the content declares
    std::string defaultState;               // empty: the first of `states`
    std::string state;                      // the state played last
    std::map<std::string, bool> bools;
    std::map<std::string, float> floats;
    float speed = 1;
    int playCount = 0;                      // every Play counts, so a replay of the same state shows
    std::vector<AnimClip> clips;
    std::vector<AnimTransition> transitions;
    float stateTime = 0;                    // seconds since the current state was entered

    // Enters `name` from its start. A name the content does not declare writes one warning line and
    // is still recorded, so that later reads of `state` agree with what the script asked for.
    void Play(const std::string& name);
    void SetBool(const std::string& name, bool value) { bools[name] = value; }
    void SetFloat(const std::string& name, float value) { floats[name] = value; }
    // Parameters never set read as false and 0.
    bool GetBool(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool HasState(const std::string& name) const;

    void OnCreate() override;   // enters the default state unless a state was already set
    void OnFrame() override;    // transitions, then the current clip's pose

private:
    void Enter(const std::string& name);
    void Pose();
    int clip_ = -1;   // index into `clips` of the current state's clip; looked up again on any change
    std::string clipState_;
    std::vector<Ref<SceneObject>> trackTargets_;
};

}  // namespace bd
