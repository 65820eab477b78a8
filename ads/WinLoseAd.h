#pragma once
// Placed on the win and lose panels; it has no behaviour of its own.
#include "platform/engine/Component.h"

namespace bd {

class WinLoseAd : public Script {};

}  // namespace bd
