#pragma once
// The hint line under the top bar: the current step of the level in a few words, beside the level's
// objective (which stays as it is). The texts are content, per level and step: a task level's hint
// is picked by the level controller's TaskCounter; the box level's by whether she carries a box,
// with "{n}" (the box she is on, from 1) and "{total}" (how many boxes) filled in.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace bd {

class Text;

struct StepHints {
    std::vector<std::string> steps;   // by TaskCounter
    std::string pick;                 // the box level: on the way to a box ...
    std::string drop;                 // ... and carrying it to its place
};
BD_DECLARE_STRUCT(StepHints);

class StepHint : public Script {
public:
    Ref<Text> hint;
    std::vector<StepHints> levels;    // by level
    std::string done;                 // after the last step

    void OnFrame() override;
    // The hint for the level's state now (empty outside a story level).
    std::string Current() const;
};

}  // namespace bd
