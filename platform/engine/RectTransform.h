#pragma once
// Where a UI element sits: anchors into its parent's rect, a position relative to them and a size.
// Layout is done on a reference canvas of 1280x720 units, y up from the bottom-left corner; the
// window backend scales the result to the screen.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace bd {

inline constexpr Vec2 kReferenceCanvasSize{1280, 720};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;   // bottom-left corner and size
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};   // fractions of the parent's rect
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;        // of the pivot, from the anchors' reference point
    Vec2 sizeDelta{100, 100};     // size beyond the anchors' span
    Vec2 pivot{0.5f, 0.5f};       // fraction of its own rect

    // The element's rect on a canvas of `canvasSize`. The parent's rect is its RectTransform's, or
    // the whole canvas at an object with a Canvas or without a RectTransform above it.
    Rect ScreenRect(Vec2 canvasSize = kReferenceCanvasSize) const;
};

}  // namespace bd
