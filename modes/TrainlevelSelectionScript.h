#pragma once
// The train mode's level selection. Play starts whatever scene the last choice named (at start-up
// "GamePlayForest"); free mode starts "Train_Mode".
#include "modes/ModeLevelSelection.h"

namespace bd {

class TrainlevelSelectionScript : public ModeLevelSelection {
public:
    TrainlevelSelectionScript() : ModeLevelSelection({"TrainModeAllLevelsUnlocked", "TrainLevelUnlocked", "TrainLevelNumber"}) {}

protected:
    std::string PlayScene() const override;
    std::string FreeScene() const override { return "Train_Mode"; }
};

}  // namespace bd
