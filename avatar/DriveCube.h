#pragma once
// The car boarding zone: shows the level controller's drive button while the mother stands in it.
// It has no disable reaction, so a zone switched off under her leaves the button shown.
#include "platform/engine/Component.h"

namespace bd {

class DriveCube : public Script {
public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace bd
