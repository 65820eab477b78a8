/*
 * Works out an element's rectangle by recursing up its parents until a canvas, or a parent without
 * a rect, yields the whole screen area, then applying anchors, size and pivot at each level on the
 * way back.
 */
#include "platform/engine/RectTransform.h"

#include "platform/engine/Canvas.h"
#include "platform/engine/SceneObject.h"

namespace bd {

Rect RectTransform::ScreenRect(Vec2 canvasSize) const {
    const Rect whole{0, 0, canvasSize.x, canvasSize.y};
    if (Object().GetComponent<Canvas>()) return whole;   // a canvas fills the screen
    const SceneObject* parent = Object().Parent();
    const RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    Rect p = parentRect ? parentRect->ScreenRect(canvasSize) : whole;

    // The anchors' corners in the parent, then the pivot placed relative to them.
    Vec2 lo{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
    Vec2 hi{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
    Vec2 size{hi.x - lo.x + sizeDelta.x, hi.y - lo.y + sizeDelta.y};
    Vec2 pivotAt{lo.x + pivot.x * (hi.x - lo.x) + anchoredPosition.x,
                 lo.y + pivot.y * (hi.y - lo.y) + anchoredPosition.y};
    // With default fields in a 1280x720 parent, both anchors meet at (640, 360), the size is
    // 100x100 and the corner lands at (590, 310).
    return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

REGISTER_COMPONENT(RectTransform, BD_FIELDS(anchorMin, anchorMax, anchoredPosition, sizeDelta, pivot), BD_METHODS());

}  // namespace bd
