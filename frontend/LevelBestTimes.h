#pragma once
// Marks the finished levels on the story level selection with their best time ("BestTime" + n,
// written by the complete panel); a level without one keeps an empty line.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Text.h"

namespace bd {

class LevelBestTimes : public Script {
public:
    std::vector<Ref<Text>> bestTexts;   // one per level button, in level order from the first

    void OnFirstFrame() override;
};

}  // namespace bd
