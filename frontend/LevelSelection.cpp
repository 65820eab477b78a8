#include "frontend/LevelSelection.h"

#include <string>

#include "ads/ToplarkSdk.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/SettingsStore.h"
#include "platform/engine/World.h"

namespace bd {

void LevelSelection::OnFirstFrame() {
    ToplarkSdk::RequestHideBanner();
    ToplarkSdk::RequestSequence(1);
    // A level may have left time and sound stopped when it paused, completed or failed.
    GetWorld().SetTimeScale(1);
    GetWorld().SetListenerVolume(1);

    // Each key on its own: "Level3" opens position 3 even while "Level2" is missing.
    for (size_t n = 1; n <= LevelButtons.size(); ++n) {
        if (GetWorld().Settings().GetInt("Level" + std::to_string(n), 0) != 1) continue;
        SceneObject& element = *LevelButtons.at(n - 1);
        Ref<Image>(element.GetComponent<Image>())->SetEnabled(true);
        Ref<Button>(element.GetComponent<Button>())->interactable = true;
        element.GetChild(1).SetActive(false);
    }
}

void LevelSelection::selectlevel(int levelno) {
    Loading->SetActive(true);
    GetWorld().Settings().SetInt("SelectedLevel", levelno);
}

void LevelSelection::backtoMainMenu() { GetWorld().LoadScene("Player Selection"); }

REGISTER_SCRIPT(LevelSelection, BD_FIELDS(LevelButtons, Loading), BD_METHODS(selectlevel, backtoMainMenu));

}  // namespace bd
