#pragma once
// The UI of a frame as the window sees it: every element of every enabled canvas, placed on the
// reference canvas, in drawing order, with its opacity; and which element a touch lands on. Shared
// by the drawing and the hit testing, so a button is pressed exactly where it is drawn.
#include <optional>
#include <vector>

#include "platform/backend/SceneRenderer.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/SceneObject.h"

namespace bd {

class World;

// The reference canvas (1280 x 720) stretched to the window's shape: the scale is the smaller of the
// two axes' factors, so the canvas is at least 1280 x 720 in both directions and a screen laid out for
// the reference size fits whole in any window from 4:3 to 21:9; the extra room goes to the sides (or
// above and below), where elements anchored to the edges follow it.
struct CanvasScaling {
    Vec2 size;          // canvas units across the window
    float scale = 1;    // window pixels per canvas unit
};
CanvasScaling ScaleCanvas(int windowWidth, int windowHeight);

struct UiNode {
    const SceneObject* object = nullptr;
    const Canvas* canvas = nullptr;   // the canvas it is drawn with
    Rect rect;                        // on the canvas, y up from the bottom-left corner
    float alpha = 1;                  // enabled canvas groups above it multiplied
    bool touchable = true;            // no enabled canvas group above it lets touches through
    int modal = -1;                   // index (in the layout) of the modal panel it belongs to; -1: none
};

// Active objects under enabled canvases. Canvases draw by sorting order (equal orders in creation
// order); a canvas nested in another draws as its own canvas. Inside one, parents come before their
// children and siblings in order. An element without a RectTransform sits like one with the
// defaults (a 100 x 100 box centred in its parent). Modal panels that are up (ModalPanel), with
// everything below them, come after all other elements of every canvas, in the order they had.
std::vector<UiNode> LayoutUi(World& world, Vec2 canvasSize);

// The last element that hides everything drawn before it: a flat, fully opaque picture over the
// whole canvas (no button tint, no fill cut). The window then clears to its colour instead of
// drawing the 3D scene and the elements below it. `alsoDraw`: it carries more than its colour (a
// text, say), so it is still drawn after the clear.
struct Backdrop {
    size_t index = 0;
    Color color;
    bool alsoDraw = false;
};
std::optional<Backdrop> OpaqueBackdrop(const std::vector<UiNode>& nodes, Vec2 canvasSize);

// The parts of the screen the UI will certainly paint over opaquely, in whole window pixels
// (x, y from the bottom-left corner): pictures and button plates drawn fully opaque after their
// tint and their canvas groups' opacity (with `pressed` as the button a pointer holds down), a
// horizontal or vertical fill only over its filled part. Each rect is shrunk to the pixels it covers
// whole, so a pixel it leaves out may still show what is below. Radial fills and raw pictures
// never count.
std::vector<PixelRect> OpaqueRects(const std::vector<UiNode>& nodes, const CanvasScaling& scaling, int width, int height,
                                   const SceneObject* pressed);

// The topmost element under `point` that takes touches: one with a picture, a text or a control on
// it. While a modal panel is up, only the topmost one and what is inside it can be touched: a touch
// outside it lands on the panel itself (which is no control), so it reaches nothing beneath.
// nullptr when the touch reaches the 3D scene.
const UiNode* HitTest(const std::vector<UiNode>& nodes, Vec2 point);

// The control of type T a touch on `node` operates: on the element or the nearest object above it,
// up to its canvas (a button's label passes the touch to the button).
template <class T> T* ControlAt(const UiNode& node) {
    for (const SceneObject* o = node.object; o; o = o->Parent()) {
        if (T* t = o->GetComponent<T>()) return t;
        if (node.canvas && o == &node.canvas->Object()) break;
    }
    return nullptr;
}
}  // namespace bd
