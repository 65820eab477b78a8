#include "frontend/MainMenu.h"

#include "ads/ToplarkSdk.h"
#include "frontend/BackKey.h"
#include "frontend/StoreLinks.h"
#include "platform/engine/World.h"

namespace bd {

// Every GUI pass, as long as the menu is shown: the facade copes with the repeats.
void MainMenu::OnGui() { ToplarkSdk::RequestSplashAd(); }

void MainMenu::OnFrame() {
    // A panel of ours that is up (settings, a loading panel) takes the back key first.
    if (GetWorld().GetInput().GetKeyDown(Key::Escape) && !BackKey::Holds(GetWorld())) {
        ExitDialog->SetActive(true);
        ToplarkSdk::RequestSequence(1);
    }
}

void MainMenu::ToLevelSelection() { loading->SetActive(true); }

void MainMenu::exit() { GetWorld().GetDevice().Quit(); }

void MainMenu::More() { GetWorld().GetDevice().OpenUrl(DeveloperPageUrl(true)); }

void MainMenu::RateUS() { GetWorld().GetDevice().OpenUrl(AppPageUrl(GetWorld().GetDevice().bundleIdentifier, false)); }

void MainMenu::facebook() { GetWorld().GetDevice().OpenUrl(SocialPageUrl()); }

REGISTER_SCRIPT(MainMenu, BD_FIELDS(loading, ExitDialog), BD_METHODS(ToLevelSelection, exit, More, RateUS, facebook));

}  // namespace bd
