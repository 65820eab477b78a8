/*
 * Keeps a shared pixel buffer together with its dimensions and registers the picture's fields for
 * scene files.
 */
#include "platform/engine/RawImage.h"

#include <cassert>

#include "platform/engine/SceneObject.h"

namespace bd {

void RawImage::SetPixels(int width, int height, std::shared_ptr<const std::vector<unsigned char>> rgba) {
    assert(!rgba || rgba->size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    // Null pixels zero both dimensions, whatever sizes were passed in.
    textureWidth = rgba ? width : 0;
    textureHeight = rgba ? height : 0;
    pixels_ = std::move(rgba);
}

REGISTER_COMPONENT(RawImage, BD_FIELDS(texture, color, textureWidth, textureHeight), BD_METHODS());

}  // namespace bd
