#pragma once
// The root of a piece of UI. Its component's enabled flag shows or hides everything below it; the
// sorting order decides which canvas draws (and takes touches) on top.
#include "platform/engine/Component.h"

namespace bd {

class Canvas : public Component {
public:
    int sortingOrder = 0;   // higher draws later, on top
};

}  // namespace bd
