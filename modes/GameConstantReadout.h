#pragma once
// Reads out the mode hand-over values of GameConstant for tools and test drivers, which can only
// reach values through components. It changes nothing.
#include <string>

#include "platform/engine/Component.h"

namespace bd {

class GameConstantReadout : public Script {
public:
    std::string sceneToLoad() const;
    bool IsFreeMode() const;
    int policeCountOnPoint() const;
    int currentPlayer() const;
    bool isTruckButtonClicked() const;
};

}  // namespace bd
