#pragma once
// Asks the ad facade for the splash ad when it is created; Show does nothing.
#include "platform/engine/Component.h"

namespace bd {

class TestPromo : public Script {
public:
    void OnCreate() override;
    void Show() {}
};

}  // namespace bd
