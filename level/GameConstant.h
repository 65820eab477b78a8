#pragma once
// Class-wide values that outlive every scene change; the mode and selection screens read and change
// them. Set once when the program starts, they live until it ends.
#include <string>
#include <vector>

namespace bd {

struct GameConstant {
    static std::string sceneToLoad;        // the scene the mode screens load
    static bool isTruckButtonClicked;
    static int totalPoliceMen;
    static int policeCountOnPoint;
    static bool IsFreeMode;
    static int currentPlayer;
    static int currentBike;

    // Declared with the others; nothing reads them.
    static float PlayerHitPower;
    static std::vector<int> numberOfKills;
    static int totalKills;
    static int currentLevel;
};

}  // namespace bd
// interface ready
