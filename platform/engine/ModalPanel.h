#pragma once
// A modal panel (pause, complete, failed, dialogs, settings). While it is up and enabled, the UI
// layout draws it above every other element of every canvas and it takes every touch, so nothing
// under it or beside it can be pressed. It also hides the controls listed in `hide` (the HUD under
// it) when it becomes active and, when it goes, shows again the ones that were shown before.
// Panels that freeze the game suit it: nothing else switches those controls while it is up.
#include <vector>

#include "platform/engine/Component.h"

namespace bd {

class ModalPanel : public Component {
public:
    std::vector<Ref<SceneObject>> hide;

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Ref<SceneObject>> hidden_;
};

}  // namespace bd
