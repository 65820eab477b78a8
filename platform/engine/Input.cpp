/*
 * Turns key presses arriving at any moment into per-frame held, down and up states, and works out
 * axes from those or from overrides. Press and Release touch raw state only, so key queries and
 * key-driven axes change at BeginFrame. Overrides skip that step and count as soon as they are
 * set.
 */
#include "platform/engine/Input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace bd {
namespace {
constexpr const char* kNames[] = {"W", "A", "S", "D", "Q", "E", "R", "F", "Space", "Return", "LeftShift", "RightShift",
                                  "Escape", "UpArrow", "DownArrow", "LeftArrow", "RightArrow"};
// The table is indexed by Key, so names must stand in the enum's order; this catches a missing
// name, not a swapped one.
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count));
}  // namespace

std::optional<Key> KeyFromName(const std::string& name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

const char* KeyName(Key key) { return kNames[static_cast<size_t>(key)]; }

void Input::BeginFrame() {
    for (size_t i = 0; i < kKeys; ++i) {
        // A press and release between two frames still counts as a press in this one.
        bool now = raw_[i] || pressedSinceFrame_[i];
        // held_ is still last frame's state here, so it is updated after both edges. A quick tap
        // gives down now and up at the next call.
        down_[i] = now && !held_[i];
        up_[i] = !now && held_[i];
        held_[i] = now;
        pressedSinceFrame_[i] = false;
    }
}

void Input::SetAxis(const std::string& axis, float value, const void* holder) {
    std::vector<Held>& held = axisOverride_[axis];
    for (Held& h : held)
        if (h.holder == holder) {
            h.value = value;
            return;
        }
    held.push_back({holder, value});
}

void Input::ClearAxis(const std::string& axis, const void* holder) {
    auto it = axisOverride_.find(axis);
    if (it == axisOverride_.end()) return;
    std::erase_if(it->second, [&](const Held& h) { return h.holder == holder; });
    // An emptied entry must go, or GetAxis would find it and answer 0 instead of asking the keys.
    if (it->second.empty()) axisOverride_.erase(it);
}

float Input::GetAxis(const std::string& axis) const {
    if (auto it = axisOverride_.find(axis); it != axisOverride_.end()) {
        // The largest deflection; between equal ones the holder that took hold last.
        float best = 0;
        for (const Held& h : it->second)
            if (!(std::abs(h.value) < std::abs(best))) best = h.value;
        return std::clamp(best, -1.0f, 1.0f);
    }
    float v = 0;
    if (axis == "Horizontal") {
        if (GetKey(Key::D) || GetKey(Key::RightArrow)) v += 1;
        if (GetKey(Key::A) || GetKey(Key::LeftArrow)) v -= 1;
    } else if (axis == "Vertical") {
        if (GetKey(Key::W) || GetKey(Key::UpArrow)) v += 1;
        if (GetKey(Key::S) || GetKey(Key::DownArrow)) v -= 1;
    }
    return v;
}

}  // namespace bd
