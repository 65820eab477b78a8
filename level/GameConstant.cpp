/*
 * Gives the program-wide values their starting contents; being static members, they are defined
 * once here and keep whatever is assigned later across scene changes.
 */
#include "level/GameConstant.h"

namespace bd {

std::string GameConstant::sceneToLoad = "GamePlayForest";
bool GameConstant::isTruckButtonClicked = false;
int GameConstant::totalPoliceMen = 0;
int GameConstant::policeCountOnPoint = 0;
bool GameConstant::IsFreeMode = false;
int GameConstant::currentPlayer = 1;
int GameConstant::currentBike = 1;

float GameConstant::PlayerHitPower = 25;
std::vector<int> GameConstant::numberOfKills = {2, 2, 3, 4, 5, 6};
int GameConstant::totalKills = 0;
int GameConstant::currentLevel = 1;

}  // namespace bd
