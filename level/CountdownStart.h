#pragma once
// The countdown's text before its first tick: the level's whole limit, where the scene's text would
// still say "00:00" for the second before the clock starts.
#include "platform/engine/Component.h"

namespace bd {

class CountdownStart : public Script {
public:
    void OnFirstFrame() override;
};

}  // namespace bd
