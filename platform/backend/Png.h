#pragma once
// PNG files of RGBA8 pixels, rows top to bottom: screenshots, and reading them back in tests.
#include <string>
#include <vector>

namespace bd {

struct PixelImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;   // width * height * 4

    // The pixel at (x, y) from the top-left corner, as 0xRRGGBBAA.
    unsigned At(int x, int y) const;
};

bool WritePng(const std::string& path, const PixelImage& image);
bool ReadPng(const std::string& path, PixelImage* image);

}  // namespace bd
