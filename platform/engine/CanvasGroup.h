#pragma once
// Opacity and touch handling for a whole UI subtree (fading panels, locking a screen while it fades).
#include "platform/engine/Component.h"

namespace bd {

class CanvasGroup : public Component {
public:
    float alpha = 1;              // multiplies the opacity of everything below
    bool interactable = true;     // false: buttons below cannot be pressed
    bool blocksRaycasts = true;   // false: touches pass through everything below
};

}  // namespace bd
