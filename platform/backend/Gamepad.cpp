#include "platform/backend/Gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/ads/AdPresenter.h"
#include "platform/backend/HoldButton.h"
#include "platform/backend/PadShortcut.h"
#include "platform/backend/UiLayout.h"
#include "platform/backend/UiRenderer.h"
#include "platform/engine/Button.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/World.h"

namespace bd {

namespace {

constexpr float kStickDeadZone = 0.2f;                       // a pad's stick rests a little off centre
constexpr float kTriggerDown = 0.5f, kTriggerUp = 0.3f;      // apart, so a trigger held at half does not chatter

float AxisValue(Sint16 v) { return std::clamp(v / 32767.0f, -1.0f, 1.0f); }

Vec2 Centre(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Reading order on the canvas (y up): rows from the top, left to right inside a row.
bool ReadsBefore(const Rect& a, const Rect& b) {
    Vec2 ca = Centre(a), cb = Centre(b);
    if (std::abs(ca.y - cb.y) > std::min(a.height, b.height) / 2) return ca.y > cb.y;
    return ca.x < cb.x;
}

struct Candidate {
    Button* button;
    Rect rect;
};

}  // namespace

struct Gamepad::Impl {
    Impl(World& w, Layout l, std::function<void(Key, bool)> back) : world(w), layout(std::move(l)), backKey(std::move(back)) {}
    World& world;
    Layout layout;
    std::function<void(Key, bool)> backKey;
    SDL_GameController* pad = nullptr;
    SDL_JoystickID padId = -1;
    bool subsystem = false;

    Vec2 stick;
    RefBase heldStick;            // the on-screen stick the pad's stick moves, while tilted
    bool writesAxes = false;      // no on-screen stick: the pad writes the axes itself
    RefBase gas, brake;           // the pedals the triggers hold
    RefBase focus;
    std::vector<RefBase> shown;   // the focusable buttons of the last frame

    // Buttons a player could tap now: pressable, drawn, and on top where a finger would land.
    std::vector<Candidate> Candidates(const std::vector<UiNode>& ui, bool withShortcuts) const {
        std::vector<Candidate> out;
        for (const UiNode& n : ui) {
            auto* b = n.object->GetComponent<Button>();
            if (!b || !n.touchable || n.alpha < 0.05f || !CanPress(*b)) continue;
            if (!withShortcuts && n.object->GetComponent<PadShortcut>()) continue;
            const UiNode* hit = HitTest(ui, Centre(n.rect));
            if (!hit || ControlAt<Button>(*hit) != b) continue;
            out.push_back({b, n.rect});
        }
        std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return ReadsBefore(a.rect, b.rect); });
        return out;
    }

    bool AdShowing() { return GetAdPresenter(world).IsShowing(); }

    void Open(int deviceIndex) {
        if (pad || !SDL_IsGameController(deviceIndex)) return;
        pad = SDL_GameControllerOpen(deviceIndex);
        if (pad) padId = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        shown.clear();   // whatever is on screen now is new to the player holding the pad
    }

    void Close() {
        ReleaseAll();
        if (pad) SDL_GameControllerClose(pad);
        pad = nullptr;
        padId = -1;
        focus.Reset();
        for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);   // another pad still attached plays on
    }

    void ReleaseStick() {
        if (auto* j = dynamic_cast<Joystick*>(heldStick.Resolve())) world.Guard(j, "Release", [&] { j->Release(); });
        heldStick.Reset();
        if (writesAxes) {
            world.GetInput().ClearAxis("Horizontal", this);
            world.GetInput().ClearAxis("Vertical", this);
            writesAxes = false;
        }
    }

    void MoveStick() {
        if (stick.Magnitude() < kStickDeadZone) {
            ReleaseStick();
            return;
        }
        auto* j = dynamic_cast<Joystick*>(heldStick.Resolve());
        if (!j || !j->IsActiveAndEnabled()) {
            j = nullptr;
            for (const UiNode& n : layout())
                if (auto* s = ControlAt<Joystick>(n); s && s->IsActiveAndEnabled()) {
                    j = s;
                    break;
                }
        }
        if (j) {
            if (writesAxes) ReleaseStick();
            heldStick = RefBase(j);
            world.Guard(j, "Move", [&] { j->Move(stick.x, stick.y); });
        } else {
            heldStick.Reset();
            writesAxes = true;
            world.GetInput().SetAxis("Horizontal", stick.x, this);
            world.GetInput().SetAxis("Vertical", stick.y, this);
        }
    }

    // The right trigger holds the shown pedal that pushes "Vertical" up (gas), the left one the
    // pedal that pushes it down (brake), as a thumb on either would.
    void Trigger(RefBase& held, float value, bool forward) {
        auto* h = dynamic_cast<HoldButton*>(held.Resolve());
        if (h && value < kTriggerUp) {
            world.Guard(h, "Release", [&] { h->Release(); });
            held.Reset();
        } else if (!h && value > kTriggerDown) {
            for (const UiNode& n : layout())
                if (auto* p = ControlAt<HoldButton>(n);
                    p && p->IsActiveAndEnabled() && p->interactable && p->axis == "Vertical" && (p->value > 0) == forward) {
                    held = RefBase(p);
                    world.Guard(p, "Hold", [&] { p->Hold(); });
                    break;
                }
        }
    }

    void Click(Button* b) {
        if (b && CanPress(*b)) world.Guard(b, "Click", [&] { b->Click(); });
    }

    void Shortcut(const std::string& name) {
        for (const Candidate& c : Candidates(layout(), true))
            if (auto* s = c.button->Object().GetComponent<PadShortcut>(); s && s->button == name) {
                Click(c.button);
                return;
            }
    }

    void PressFocused() {
        std::vector<UiNode> ui = layout();
        for (const Candidate& c : Candidates(ui, false))
            if (RefBase(c.button) == focus) {
                Click(c.button);
                return;
            }
    }

    // The nearest button in the d-pad's direction, counting sideways distance double so that a
    // button straight ahead wins over a closer one off to the side.
    void MoveFocus(Vec2 dir) {
        std::vector<Candidate> all = Candidates(layout(), false);
        if (all.empty()) return;
        const Candidate* from = nullptr;
        for (const Candidate& c : all)
            if (RefBase(c.button) == focus) from = &c;
        if (!from) {
            focus = RefBase(all.front().button);
            return;
        }
        const Candidate* best = nullptr;
        float bestScore = 0;
        Vec2 o = Centre(from->rect);
        for (const Candidate& c : all) {
            if (&c == from) continue;
            Vec2 d = Centre(c.rect) - o;
            float along = d.x * dir.x + d.y * dir.y, across = std::abs(d.x * dir.y - d.y * dir.x);
            if (along <= 0.5f) continue;
            float score = along + 2 * across;
            if (!best || score < bestScore) best = &c, bestScore = score;
        }
        if (best) focus = RefBase(best->button);
    }

    void OnButton(Uint8 button, bool down) {
        if (button == SDL_CONTROLLER_BUTTON_B) {
            backKey(Key::Escape, down);
            return;
        }
        // Everything else is a tap: it acts as it goes down. A full-screen ad takes every press but
        // the back key.
        if (!down || AdShowing()) return;
        switch (button) {
            case SDL_CONTROLLER_BUTTON_A: PressFocused(); break;
            case SDL_CONTROLLER_BUTTON_START: Shortcut("Start"); break;
            case SDL_CONTROLLER_BUTTON_Y: Shortcut("North"); break;
            case SDL_CONTROLLER_BUTTON_X: Shortcut("West"); break;
            case SDL_CONTROLLER_BUTTON_DPAD_UP: MoveFocus({0, 1}); break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: MoveFocus({0, -1}); break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: MoveFocus({-1, 0}); break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: MoveFocus({1, 0}); break;
            default: break;
        }
    }

    void Axis(Uint8 axis, Sint16 raw) {
        float v = AxisValue(raw);
        switch (axis) {
            case SDL_CONTROLLER_AXIS_LEFTX: stick.x = v, MoveStick(); break;
            case SDL_CONTROLLER_AXIS_LEFTY: stick.y = -v, MoveStick(); break;   // the pad's y points down
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: Trigger(gas, v, true); break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT: Trigger(brake, v, false); break;
            default: break;
        }
    }

    void ReleaseAll() {
        stick = {};
        ReleaseStick();
        for (RefBase* r : {&gas, &brake}) {
            if (auto* h = dynamic_cast<HoldButton*>(r->Resolve())) world.Guard(h, "Release", [&] { h->Release(); });
            r->Reset();
        }
        backKey(Key::Escape, false);
    }
};

Gamepad::Gamepad(World& world, Layout layout, std::function<void(Key, bool)> backKey)
    : impl_(std::make_unique<Impl>(world, std::move(layout), std::move(backKey))) {
    // Without the subsystem the window still plays by keys and touch.
    impl_->subsystem = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (impl_->subsystem)
        for (int i = 0; i < SDL_NumJoysticks(); ++i) impl_->Open(i);
}

Gamepad::~Gamepad() {
    if (impl_->pad) SDL_GameControllerClose(impl_->pad);
    if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Gamepad::Handle(const SDL_Event& e) {
    Impl& m = *impl_;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: m.Open(e.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (e.cdevice.which == m.padId) m.Close();
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.which == m.padId) m.Axis(e.caxis.axis, e.caxis.value);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.which == m.padId) m.OnButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        default: return false;
    }
}

void Gamepad::Frame() {
    Impl& m = *impl_;
    if (!m.pad) return;
    std::vector<Candidate> now = m.Candidates(m.layout(), false);
    const Candidate* fresh = nullptr;
    bool focusShown = false;
    for (const Candidate& c : now) {
        RefBase r(c.button);
        if (!fresh && std::find(m.shown.begin(), m.shown.end(), r) == m.shown.end()) fresh = &c;
        focusShown = focusShown || r == m.focus;
    }
    if (fresh) m.focus = RefBase(fresh->button);
    else if (!focusShown) m.focus = now.empty() ? RefBase() : RefBase(now.front().button);
    m.shown.clear();
    for (const Candidate& c : now) m.shown.push_back(RefBase(c.button));
}

void Gamepad::ReleaseAll() { impl_->ReleaseAll(); }

bool Gamepad::Connected() const { return impl_->pad != nullptr; }

std::optional<Rect> Gamepad::FocusRect(const std::vector<UiNode>& ui) const {
    if (!impl_->pad || impl_->focus.IsNull()) return std::nullopt;
    for (const UiNode& n : ui)
        if (auto* b = n.object->GetComponent<bd::Button>(); b && RefBase(b) == impl_->focus) return n.rect;
    return std::nullopt;
}

void Gamepad::DrawFocus(UiRenderer& r, const std::vector<UiNode>& ui) const {
    std::optional<Rect> f = FocusRect(ui);
    if (!f) return;
    // A ring just outside the button, bright enough to read on light and dark plates alike.
    const float t = 5, gap = 4;
    Rect o{f->x - gap - t, f->y - gap - t, f->width + 2 * (gap + t), f->height + 2 * (gap + t)};
    Color ring{1, 0.78f, 0.1f, 1};
    r.FillRect({o.x, o.y, o.width, t}, ring);
    r.FillRect({o.x, o.y + o.height - t, o.width, t}, ring);
    r.FillRect({o.x, o.y, t, o.height}, ring);
    r.FillRect({o.x + o.width - t, o.y, t, o.height}, ring);
}

}  // namespace bd
