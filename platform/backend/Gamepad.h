#pragma once
// Game controllers, through SDL's game-controller interface (any pad SDL knows, the first one
// attached plays): the left stick walks and steers (it moves the on-screen stick where one is shown,
// otherwise it writes the axes), the right and left triggers hold the on-screen gas and brake pedals,
// the d-pad moves a visible focus over the buttons a player could tap, South (A) presses the focused
// button, Start and North press the buttons marked for them (PadShortcut), East (B) is the back key.
//
// The focus: a button that comes on screen takes it, so A presses the button a lit marker shows
// (several at once, a new screen or panel: the first in reading order, top left first); when the
// focused button goes, the focus goes back to the first in reading order.
//
// Main thread only, owned by the window; events come in through Handle between frames.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/RectTransform.h"

union SDL_Event;

namespace bd {

class World;
class UiRenderer;
struct UiNode;

class Gamepad {
public:
    using Layout = std::function<std::vector<UiNode>()>;
    // `layout` gives the UI as it is now (asked only while a pad is connected); `backKey` gets the
    // East button as the keyboard's back key would (down, then up).
    Gamepad(World& world, Layout layout, std::function<void(Key, bool down)> backKey);
    ~Gamepad();

    // True when the event was the pad's (a controller came or went, a button, a stick).
    bool Handle(const SDL_Event& event);
    // Once a frame before input is sampled: follows buttons coming and going for the focus.
    void Frame();
    // Lets go of everything held (the window lost focus, the pad was pulled out).
    void ReleaseAll();

    bool Connected() const;
    // The focused button's rectangle on the canvas, while a pad is connected.
    std::optional<Rect> FocusRect(const std::vector<UiNode>& ui) const;
    void DrawFocus(UiRenderer& renderer, const std::vector<UiNode>& ui) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd
