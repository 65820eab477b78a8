#pragma once
// The forest (traffic) mode's level selection. Play always starts "GamePlayForest"; the chosen
// level reaches it through "forestLevelNumber".
#include "modes/ModeLevelSelection.h"

namespace bd {

class levelSelectionScript : public ModeLevelSelection {
public:
    levelSelectionScript() : ModeLevelSelection({"TrafficModeAllLevelsUnlocked", "ForestLevelUnlocked", "forestLevelNumber"}) {}

protected:
    void LogFirstFrame(int allUnlocked) override;
    std::string PlayScene() const override { return "GamePlayForest"; }
    std::string FreeScene() const override;
};

}  // namespace bd
