#pragma once
// A panel that takes every touch while it is shown: it hides the controls listed in `hide` (the HUD
// under it) when it becomes active and, when it goes, shows again the ones that were shown before.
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
