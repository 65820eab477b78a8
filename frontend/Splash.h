#pragma once
// The splash screen: shows for 2.5 seconds of game time, then opens the main menu (build index 2).
#include "platform/engine/Component.h"

namespace bd {

class Splash : public Script {
public:
    void OnFirstFrame() override;
    void MainMenu();   // loads build index 2
};

}  // namespace bd
