#pragma once
// The level selection screen of an extra driving mode: a panel of level buttons with a lock cover
// on every level not yet open, a marker on the level tapped, play (chosen level) and free mode, and
// an unlock-all button. The forest and train screens are twins that differ only in their stored
// keys and in the scenes they start (levelSelectionScript, TrainlevelSelectionScript).
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class ModeLevelSelection : public Script {
public:
    std::vector<Ref<SceneObject>> forestLevels;          // lock covers, one per level; active = locked
    std::vector<Ref<SceneObject>> forestSelectedLevel;   // selection markers, one per level
    Ref<SceneObject> forestLevel;                        // the level panel
    Ref<SceneObject> Loading;                            // shown while the gameplay scene loads
    int totalUnlockedLevel = 0;                          // read from the settings on the first frame
    std::string GameMode;                                // the gameplay scene of a chosen level
    Ref<SceneObject> unlockbutton;

    void OnFirstFrame() override;
    void OnFrame() override;

    void ForestLevelClicked();
    void BackToModeSelection();
    void forestLevelClicked(int index);   // 1-based level number
    void playuttonlicked();
    void FreeMode();
    void UnlockButtonClicked();
    void GAmeMode();
    void Home();

protected:
    struct Keys {
        const char* allUnlocked;    // 1 once every level was unlocked
        const char* unlockedCount;  // how many levels are open
        const char* chosenLevel;    // the level tapped last
    };
    explicit ModeLevelSelection(Keys keys) : keys_(keys) {}

    virtual void LogFirstFrame(int allUnlocked) {}
    virtual std::string PlayScene() const = 0;   // what play loads
    virtual std::string FreeScene() const = 0;   // what free mode loads

private:
    Keys keys_;
};

}  // namespace bd
