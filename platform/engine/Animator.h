#pragma once
// A character's animation state machine as the scripts see it: the current state by name and the
// bool and float parameters. Headless it only records; the window backend plays the clips.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace bd {

class Animator : public Component {
public:
    std::vector<std::string> states;        // the state names the content declares
    std::string defaultState;               // empty: the first of `states`
    std::string state;                      // the state played last
    std::map<std::string, bool> bools;
    std::map<std::string, float> floats;
    float speed = 1;
    int playCount = 0;                      // every Play counts, so a replay of the same state shows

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
};

}  // namespace bd
