/*
 * Moves RGBA8 images between memory and PNG files through stb, asking for four channels both ways
 * so that the buffer keeps the packed layout `At` indexes.
 */
#include "platform/backend/Png.h"

// Kept private to this file, so another part of the program may carry its own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace bd {

unsigned PixelImage::At(int x, int y) const {
    // In an image 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const unsigned char* p = &rgba.at((static_cast<size_t>(y) * width + x) * 4);
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

bool WritePng(const std::string& path, const PixelImage& image) {
    // stb reads height * stride bytes unchecked, so a 2 x 3 image must hold exactly 24.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() != size_t(image.width) * image.height * 4) return false;
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

bool ReadPng(const std::string& path, PixelImage* image) {
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    // A failed load leaves `image` as it was.
    if (!data) return false;
    image->width = w;
    image->height = h;
    image->rgba.assign(data, data + size_t(w) * h * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace bd
