#pragma once
// An icon on the minimap for one scene object (a task marker, the car). The minimap draws the icons
// whose flag is on and whose object is active; scripts switch an icon off through `active`.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class MinimapMarker final : public Component {
public:
    bool active = true;          // the icon is shown
    std::string icon = "marker";
    Color color = Color{1, 0.85f, 0.1f, 1};

    void SetMarkerActive(bool on) { active = on; }
    // Shown on the minimap now: the flag is on, the component enabled and its object active.
    bool Visible() const;
};

}  // namespace bd
// interface ready
