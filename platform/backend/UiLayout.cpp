#include "platform/backend/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/backend/HoldButton.h"
#include "platform/backend/LookArea.h"
#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Image.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "platform/engine/World.h"

namespace bd {

CanvasScaling ScaleCanvas(int windowWidth, int windowHeight) {
    float w = static_cast<float>(std::max(1, windowWidth)), h = static_cast<float>(std::max(1, windowHeight));
    float scale = std::min(w / kReferenceCanvasSize.x, h / kReferenceCanvasSize.y);
    return {{w / scale, h / scale}, scale};
}

namespace {

// The same placement as RectTransform::ScreenRect, with the parent's rect handed down instead of
// recomputed for every element.
Rect Place(const SceneObject& o, const Rect& parent, Vec2 canvasSize) {
    if (o.GetComponent<Canvas>()) return {0, 0, canvasSize.x, canvasSize.y};
    static const RectTransform kDefaults;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    const RectTransform& t = rt ? *rt : kDefaults;
    Vec2 lo{parent.x + t.anchorMin.x * parent.width, parent.y + t.anchorMin.y * parent.height};
    Vec2 hi{parent.x + t.anchorMax.x * parent.width, parent.y + t.anchorMax.y * parent.height};
    Vec2 size{hi.x - lo.x + t.sizeDelta.x, hi.y - lo.y + t.sizeDelta.y};
    Vec2 pivotAt{lo.x + t.pivot.x * (hi.x - lo.x) + t.anchoredPosition.x,
                 lo.y + t.pivot.y * (hi.y - lo.y) + t.anchoredPosition.y};
    return {pivotAt.x - t.pivot.x * size.x, pivotAt.y - t.pivot.y * size.y, size.x, size.y};
}

struct CanvasRoot {
    const Canvas* canvas;
    const SceneObject* object;
    Rect rect;
    float alpha;
    bool touchable;
};

struct Walker {
    Vec2 canvasSize;
    std::vector<CanvasRoot> roots;

    // Finds the enabled canvases, carrying what the groups above them say. A canvas spans the
    // whole canvas wherever it sits, so nothing on the way to one is placed (this walks the
    // whole scene every frame).
    void FindCanvases(const SceneObject& o, float alpha, bool touchable) {
        if (!o.ActiveInHierarchy()) return;
        for (const CanvasGroup* g : o.GetComponents<CanvasGroup>())
            if (g->Enabled()) alpha *= mathf::Clamp01(g->alpha), touchable = touchable && g->blocksRaycasts;
        if (const Canvas* c = o.GetComponent<Canvas>()) {
            if (!c->Enabled()) return;   // hides its nested canvases too
            roots.push_back({c, &o, {0, 0, canvasSize.x, canvasSize.y}, alpha, touchable});
        }
        for (const SceneObject* k : o.Children()) FindCanvases(*k, alpha, touchable);
    }

    // One canvas's elements, stopping at nested canvases (they are roots of their own).
    void Collect(const SceneObject& o, const Canvas* canvas, const Rect& r, float alpha, bool touchable,
                 std::vector<UiNode>& out) {
        out.push_back({&o, canvas, r, alpha, touchable});
        for (const SceneObject* k : o.Children()) {
            if (!k->ActiveInHierarchy()) continue;
            if (const Canvas* nested = k->GetComponent<Canvas>(); nested && nested != canvas) continue;
            float a = alpha;
            bool t = touchable;
            for (const CanvasGroup* g : k->GetComponents<CanvasGroup>())
                if (g->Enabled()) a *= mathf::Clamp01(g->alpha), t = t && g->blocksRaycasts;
            Collect(*k, canvas, Place(*k, r, canvasSize), a, t, out);
        }
    }
};

bool TakesTouches(const SceneObject& o) {
    return o.GetComponent<Image>() || o.GetComponent<RawImage>() || o.GetComponent<Text>() ||
           o.GetComponent<Button>() || o.GetComponent<Slider>() || o.GetComponent<Joystick>() ||
           o.GetComponent<HoldButton>() || o.GetComponent<LookArea>();
}

}  // namespace

std::vector<UiNode> LayoutUi(World& world, Vec2 canvasSize) {
    Walker w{canvasSize, {}};
    for (const SceneObject* root : world.Roots()) w.FindCanvases(*root, 1, true);
    std::stable_sort(w.roots.begin(), w.roots.end(),
                     [](const CanvasRoot& a, const CanvasRoot& b) { return a.canvas->sortingOrder < b.canvas->sortingOrder; });
    std::vector<UiNode> all;
    for (const CanvasRoot& c : w.roots) w.Collect(*c.object, c.canvas, c.rect, c.alpha, c.touchable, all);
    // Lift each modal panel's subtree (an element whose object lies under an enabled ModalPanel) above
    // the rest; a panel inside another belongs to the outer one.
    std::vector<const SceneObject*> modalOf(all.size(), nullptr);
    for (size_t i = 0; i < all.size(); ++i)
        for (const SceneObject* o = all[i].object; o; o = o->Parent())
            if (const ModalPanel* m = o->GetComponent<ModalPanel>(); m && m->Enabled()) modalOf[i] = o;
    std::vector<UiNode> out;
    out.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i)
        if (!modalOf[i]) out.push_back(all[i]);
    int root = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        if (!modalOf[i]) continue;
        if (all[i].object == modalOf[i]) root = static_cast<int>(out.size());
        out.push_back(all[i]);
        out.back().modal = root;
    }
    return out;
}

std::optional<Backdrop> OpaqueBackdrop(const std::vector<UiNode>& nodes, Vec2 canvasSize) {
    for (size_t i = nodes.size(); i-- > 0;) {
        const UiNode& n = nodes[i];
        const SceneObject& o = *n.object;
        const Image* img = o.GetComponent<Image>();
        if (!img || !img->Enabled() || img->type == 3 || img->color.a * n.alpha < 0.999f) continue;
        if (const Button* b = o.GetComponent<Button>(); b && b->Enabled()) continue;
        if (const HoldButton* h = o.GetComponent<HoldButton>(); h && h->Enabled()) continue;
        const Rect& r = n.rect;
        if (r.x > 0 || r.y > 0 || r.x + r.width < canvasSize.x || r.y + r.height < canvasSize.y) continue;
        bool more = false;
        for (const auto& c : o.Components())
            if (c.get() != img && c->Enabled() && (dynamic_cast<const Text*>(c.get()) || dynamic_cast<const RawImage*>(c.get()) ||
                                                  dynamic_cast<const Slider*>(c.get()) || dynamic_cast<const Joystick*>(c.get())))
                more = true;
        return Backdrop{i, img->color, more};
    }
    return std::nullopt;
}

std::vector<PixelRect> OpaqueRects(const std::vector<UiNode>& nodes, const CanvasScaling& scaling, int width, int height,
                                   const SceneObject* pressed) {
    std::vector<PixelRect> out;
    // The UI maps the canvas onto the window exactly so; a pixel counts only when the rect holds
    // all of it, which leaves half a pixel to spare against the rasteriser's centre rule.
    float kx = static_cast<float>(width) / scaling.size.x, ky = static_cast<float>(height) / scaling.size.y;
    auto add = [&](const Rect& r) {
        int x0 = std::max(0, static_cast<int>(std::ceil(r.x * kx))), y0 = std::max(0, static_cast<int>(std::ceil(r.y * ky)));
        int x1 = std::min(width, static_cast<int>(std::floor((r.x + r.width) * kx)));
        int y1 = std::min(height, static_cast<int>(std::floor((r.y + r.height) * ky)));
        if (x1 > x0 && y1 > y0) out.push_back({x0, y0, x1 - x0, y1 - y0});
    };
    for (const UiNode& n : nodes) {
        // Anything a canvas group fades lets what is below show through.
        if (n.alpha < 1) continue;
        const SceneObject& o = *n.object;
        // The tint the UI draws the element with (a button's state, a held button's grey).
        float tint = 1;
        const Button* button = o.GetComponent<Button>();
        if (button && button->Enabled())
            tint = (!button->interactable ? button->disabledColor : pressed == &o ? button->pressedColor : button->normalColor).a;
        const HoldButton* hold = o.GetComponent<HoldButton>();
        if (hold && hold->Enabled() && hold->held) tint = 1;
        if (tint < 1) continue;
        const Image* img = o.GetComponent<Image>();
        const RawImage* raw = o.GetComponent<RawImage>();
        if (img && img->Enabled()) {
            if (img->color.a < 1) continue;
            Rect r = n.rect;
            if (img->type == 3) {
                float fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
                int method = std::clamp(img->fillMethod, 0, 4);
                if (method >= 2) continue;   // cut by angle: not a rect
                if (method == 0) r.width *= fill;
                else r.height *= fill;
            }
            add(r);
        } else if (!(raw && raw->Enabled()) && ((button && button->Enabled()) || (hold && hold->Enabled()))) {
            add(n.rect);   // the plain plate of a button without a picture
        }
    }
    return out;
}

const UiNode* HitTest(const std::vector<UiNode>& nodes, Vec2 point) {
    int topModal = -1;
    for (auto it = nodes.rbegin(); it != nodes.rend() && topModal < 0; ++it) topModal = it->modal;
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (topModal >= 0 && it->modal != topModal) return &nodes[static_cast<size_t>(topModal)];
        if (it->touchable && it->rect.Contains(point) && TakesTouches(*it->object)) return &*it;
    }
    return topModal >= 0 ? &nodes[static_cast<size_t>(topModal)] : nullptr;
}

}  // namespace bd
