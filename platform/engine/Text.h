#pragma once
// A UI label.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

class Text : public Component {
public:
    std::string text;
    int fontSize = 14;
    Color color{0.196f, 0.196f, 0.196f, 1};   // dark grey, readable on the light panels
    int alignment = 0;                         // 0..8: upper left, upper centre ... lower right
};

}  // namespace bd
