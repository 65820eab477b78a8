#pragma once
// Draws the UI layer on the reference canvas scaled to the window: pictures, fill bars, raw images,
// sliders, buttons in their normal, pressed and disabled looks, texts, the on-screen controls; and
// the flat shapes and texts the overlays (fade, minimap, ads) are made of. Needs a current OpenGL
// context for its whole life.
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/UiLayout.h"

namespace bd {

class DrawList;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    // `fontPath`: a TrueType font; texts are skipped (with the reason in `why`) when it cannot be read.
    bool Init(const std::string& fontPath, std::string* why);

    // Sets up a frame of `width` x `height` pixels showing a canvas of `scaling`, written into `out`
    // (which must outlive End).
    void Begin(int width, int height, const CanvasScaling& scaling, DrawList& out);
    // Every node in order; `pressed` is the object a pointer holds down (its button looks pressed).
    void DrawNodes(const std::vector<UiNode>& nodes, const SceneObject* pressed);

    // Overlay shapes, in canvas units.
    void FillRect(const Rect& r, Color c);
    void FillCircle(const Rect& r, Color c);
    // `alignment` 0..8 as Text's: upper left, upper centre ... lower right.
    void DrawText(const std::string& text, const Rect& r, int fontSize, Color c, int alignment);
    void End();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
