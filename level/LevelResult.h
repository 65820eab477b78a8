#pragma once
// The results of the complete panel: the time the level took and the best time for that level.
// On the panel's object: when the panel comes up it reads the level timer's countdown (the time
// used is the level's limit minus what the countdown shows, whole seconds, as the HUD shows it),
// stores it as "BestTime" + (level + 1) when there is none yet or it is better, and writes both.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Text.h"

namespace bd {

class LevelResult : public Script {
public:
    Ref<Text> resultText;   // "Time 0:42   Best 0:38"

    void OnEnable() override;

    static std::string BestTimeKey(int level);   // "BestTime1" for the first level (level 0)
    static std::string Clock(int seconds);       // 75 -> "1:15"
};

}  // namespace bd
