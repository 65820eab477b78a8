#pragma once
// A UI picture from a texture: a named asset, or an image downloaded at run time (cross-promotion).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class RawImage : public Component {
public:
    std::string texture;   // asset name or the URL it was downloaded from
    Color color = Color::White();
    int textureWidth = 0;  // of the downloaded pixels; 0 while there are none
    int textureHeight = 0;

    // Hands over downloaded RGBA8 pixels (width * height * 4 bytes); shared, never copied.
    void SetPixels(int width, int height, std::shared_ptr<const std::vector<unsigned char>> rgba);
    const std::shared_ptr<const std::vector<unsigned char>>& Pixels() const { return pixels_; }

private:
    std::shared_ptr<const std::vector<unsigned char>> pixels_;
};

}  // namespace bd
