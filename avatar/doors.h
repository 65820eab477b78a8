#pragma once
// A door marker the scenes still carry; it has no fields and does nothing.
#include "platform/engine/Component.h"

namespace bd {

class doors : public Script {};

}  // namespace bd
