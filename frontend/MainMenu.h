#pragma once
// The main-menu controller that leads to the story level selection through its loading panel, shows
// the exit dialog on the back key and opens the store and social pages. Its buttons play no sound.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class MainMenu : public Script {
public:
    Ref<SceneObject> loading;      // loading panel whose bar leads to the story level selection
    Ref<SceneObject> ExitDialog;

    void OnFrame() override;
    void OnGui() override;

    void ToLevelSelection();   // only activates `loading`; its bar loads the scene
    void exit();
    void More();       // the publisher's page on the store, in English
    void RateUS();     // this game's page on the store
    void facebook();   // the publisher's social page
};

}  // namespace bd
