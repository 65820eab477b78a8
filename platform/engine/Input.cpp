#include "platform/engine/Input.h"

#include <algorithm>
#include <cstring>

namespace bd {
namespace {
constexpr const char* kNames[] = {"W", "A", "S", "D", "Q", "E", "R", "F", "Space", "Return", "LeftShift", "RightShift",
                                  "Escape", "UpArrow", "DownArrow", "LeftArrow", "RightArrow"};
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
        down_[i] = now && !held_[i];
        up_[i] = !now && held_[i];
        held_[i] = now;
        pressedSinceFrame_[i] = false;
    }
}

float Input::GetAxis(const std::string& axis) const {
    if (auto it = axisOverride_.find(axis); it != axisOverride_.end()) return std::clamp(it->second, -1.0f, 1.0f);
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
