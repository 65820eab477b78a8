#include "platform/engine/Slider.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"

namespace bd {

void Slider::SetValue(float v) {
    // A range written the wrong way round still clamps into it rather than to one end.
    value = mathf::Clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

float Slider::NormalizedValue() const { return mathf::InverseLerp(minValue, maxValue, value); }

REGISTER_COMPONENT(Slider, BD_FIELDS(value, minValue, maxValue, interactable), BD_METHODS(SetValue));

}  // namespace bd
