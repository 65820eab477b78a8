#pragma once
// How much room a UI text takes as the window draws it: the same font, size and wrapping at the
// box's width. For layout checks; no window or OpenGL context is needed.
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace bd {

class TextExtent {
public:
    // nullptr with the reason when the font cannot be read.
    static std::unique_ptr<TextExtent> Open(const std::string& fontPath, std::string* why);
    ~TextExtent();
    // Width and height in canvas units of `text` at `fontSize`, wrapped at `wrapWidth` canvas units
    // (a word longer than that stays whole, so the width can exceed it).
    Vec2 Measure(const std::string& text, int fontSize, float wrapWidth);

private:
    struct Impl;
    explicit TextExtent(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
