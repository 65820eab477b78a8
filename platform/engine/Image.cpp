/*
 * Registers the picture's fields and its clamping setter, which stores 1.5 as 1.
 */
#include "platform/engine/Image.h"

#include "platform/engine/SceneObject.h"

namespace bd {

void Image::SetFillAmount(float amount) { fillAmount = mathf::Clamp01(amount); }

REGISTER_COMPONENT(Image, BD_FIELDS(color, sprite, fillAmount, type, fillMethod), BD_METHODS(SetFillAmount));

}  // namespace bd
