/*
 * Runs the main menu: the first frame restores normal game speed, hides the loading cover and
 * starts the music, and each button clicks before it leads elsewhere. The two selection buttons
 * also record in GameConstant which of them was pressed.
 */
#include "frontend/mainMenuScript.h"

#include "frontend/SoundManager.h"
#include "frontend/StoreLinks.h"
#include "level/GameConstant.h"
#include "platform/engine/World.h"

namespace bd {

void mainMenuScript::OnFirstFrame() {
    GetWorld().SetTimeScale(1);
    Loading->SetActive(false);
    SoundManager::PlaySound(NameOfSounds::MainMenu);
}

void mainMenuScript::OnFrame() {
    if (GetWorld().GetInput().GetKeyDown(Key::Escape)) {
        GetWorld().Log("Escape button pressed and game is quit ");
        GetWorld().GetDevice().Quit();
    }
}

void mainMenuScript::play() {
    SoundManager::PlaySound(NameOfSounds::Button);
    Loading->SetActive(true);
    // Both selection buttons write this flag before loading, so a value left by an earlier press
    // of the other one cannot linger.
    GameConstant::isTruckButtonClicked = false;
    GetWorld().LoadScene("PlayerSelection");
}

void mainMenuScript::Trucks() {
    SoundManager::PlaySound(NameOfSounds::Button);
    Loading->SetActive(true);
    GameConstant::isTruckButtonClicked = true;
    GetWorld().LoadScene("TruckSelection");
}

void mainMenuScript::moreApps() {
    SoundManager::PlaySound(NameOfSounds::Button);
    GetWorld().GetDevice().OpenUrl(DeveloperPageUrl(false));
}

REGISTER_SCRIPT(mainMenuScript, BD_FIELDS(Loading), BD_METHODS(play, Trucks, moreApps));

}  // namespace bd
