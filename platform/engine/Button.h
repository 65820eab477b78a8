#pragma once
// A UI button: its click list runs the content's wiring in order.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class Button : public Component {
public:
    bool interactable = true;
    std::vector<Call> onClick;
    Color normalColor = Color::White();
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.5f};

    // Runs every call of onClick in order, when the button is enabled, interactable and its object is
    // active in the hierarchy; otherwise nothing. A failing call writes its error line and the rest
    // still run. The calls may deactivate or destroy the button itself.
    void Click();
};

// Whether a player could press the button now: its object active in the hierarchy, the button
// enabled and interactable, every canvas above it enabled (there must be one), and no enabled
// canvas group above it that is not interactable or lets touches through. `why` gets the first reason.
bool CanPress(const Button& button, std::string* why = nullptr);

}  // namespace bd
