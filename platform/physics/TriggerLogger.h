#pragma once
// A level designer's probe: writes a log line when something enters or leaves this trigger,
// e.g. "Zone: enter Mother". Used by content checks and the driver tests.
#include <string>

#include "platform/engine/Component.h"

namespace bd {

class TriggerLogger : public Component {
public:
    std::string label;   // the line's prefix; the object's name when empty

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace bd
