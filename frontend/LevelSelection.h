#pragma once
// The story level selection: unlocks the buttons of the levels reached ("Level" + n = 1 opens
// position n, from 1) and stores the pick in "SelectedLevel" for the gameplay scene to read.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class LevelSelection : public Script {
public:
    // The buttons of the second to the tenth level, in order; child 1 of each is its lock icon.
    std::vector<Ref<SceneObject>> LevelButtons;
    Ref<SceneObject> Loading;   // the loading panel that loads the gameplay scene

    void OnFirstFrame() override;

    void selectlevel(int levelno);   // shows the loading panel, stores "SelectedLevel"
    void backtoMainMenu();           // loads "Player Selection"
};

}  // namespace bd
