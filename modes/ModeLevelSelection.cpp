/*
 * Runs a level menu that keeps its progress in the settings and hands its outcome on through
 * GameConstant. The first frame sets the lock covers from the stored values, a tap on a level
 * stores its number and writes GameMode into sceneToLoad, and play or free mode then sets
 * IsFreeMode and loads the scene the subclass names. A subclass that returns sceneToLoad therefore
 * depends on those writes having come first.
 */
#include "modes/ModeLevelSelection.h"

#include <algorithm>

#include "frontend/SoundManager.h"
#include "level/GameConstant.h"
#include "platform/engine/Input.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

void ModeLevelSelection::OnFirstFrame() {
    SettingsStore& settings = GetWorld().Settings();
    Loading->SetActive(false);
    int allUnlocked = settings.GetInt(keys_.allUnlocked, 0);
    LogFirstFrame(allUnlocked);
    if (allUnlocked == 1) {
        // The covers start hidden in the scene, so with everything unlocked the screen leaves them be.
        unlockbutton->SetActive(false);
    } else {
        // Every level is covered first; the loop further down then uncovers the open ones.
        for (const Ref<SceneObject>& cover : forestLevels) cover->SetActive(true);
        for (const Ref<SceneObject>& marker : forestSelectedLevel) marker->SetActive(false);
        forestLevel->SetActive(false);
    }
    totalUnlockedLevel = settings.GetInt(keys_.unlockedCount, 1);
    // The clamp keeps at() in range when the stored count exceeds the list: 12 unlocked with 10
    // covers opens 10. A count of 0 or less opens none.
    int open = std::min(totalUnlockedLevel, static_cast<int>(forestLevels.size()));
    for (int i = 0; i < open; ++i) forestLevels.at(i)->SetActive(false);
    forestLevel->SetActive(true);
    SoundManager::PlaySound(NameOfSounds::MainMenu);
}

void ModeLevelSelection::OnFrame() {
    if (GetWorld().GetInput().GetKeyDown(Key::Escape)) {
        GetWorld().Log("Escape button pressed and game is quit ");
        GetWorld().LoadScene("MainMenu");
    }
}

void ModeLevelSelection::ForestLevelClicked() { forestLevel->SetActive(true); }

void ModeLevelSelection::BackToModeSelection() { forestLevel->SetActive(false); }

// Level numbers start at 1 and markers at 0, so index 3 lights marker 2 and turns the others off.
void ModeLevelSelection::forestLevelClicked(int index) {
    SoundManager::PlaySound(NameOfSounds::Button);
    GetWorld().Settings().SetInt(keys_.chosenLevel, index);
    GameConstant::sceneToLoad = GameMode;
    // An index with no marker (0, or past the end) still counts as the choice; it only shows none.
    for (size_t i = 0; i < forestSelectedLevel.size(); ++i)
        forestSelectedLevel[i]->SetActive(static_cast<int>(i) == index - 1);
}

void ModeLevelSelection::playuttonlicked() {
    GameConstant::IsFreeMode = false;
    SoundManager::PlaySound(NameOfSounds::Button);
    Loading->SetActive(true);
    GetWorld().LoadScene(PlayScene());
}

void ModeLevelSelection::FreeMode() {
    SoundManager::PlaySound(NameOfSounds::Button);
    GameConstant::IsFreeMode = true;
    Loading->SetActive(true);
    // Must be set before FreeScene() is asked, because levelSelectionScript returns this very
    // value.
    GameConstant::sceneToLoad = "GamePlayForest";
    GetWorld().LoadScene(FreeScene());
}

void ModeLevelSelection::UnlockButtonClicked() {
    for (const Ref<SceneObject>& cover : forestLevels) cover->SetActive(false);
    // The stored flag makes the next first frame take the all-unlocked branch; the unlocked count
    // is left as it was.
    GetWorld().Settings().SetInt(keys_.allUnlocked, 1);
    unlockbutton->SetActive(false);
}

void ModeLevelSelection::GAmeMode() { GetWorld().LoadScene("Mode Selection Menu"); }

void ModeLevelSelection::Home() {
    SoundManager::PlaySound(NameOfSounds::Button);
    GetWorld().LoadScene("MainMenu");
}

}  // namespace bd
