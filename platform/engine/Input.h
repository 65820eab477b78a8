#pragma once
// Keys held, keys that went down or up this frame, and the axes "Horizontal" and "Vertical".
// Backends and the driver press keys; the world samples them once per frame (frame step 2).
#include <array>
#include <map>
#include <optional>
#include <string>

namespace bd {

enum class Key {
    W, A, S, D, Q, E, R, F, Space, Return, LeftShift, RightShift, Escape,
    UpArrow, DownArrow, LeftArrow, RightArrow, Count
};

std::optional<Key> KeyFromName(const std::string& name);   // "W", "LeftShift", "Escape", "UpArrow" ...
const char* KeyName(Key key);

class Input {
public:
    bool GetKey(Key k) const { return held_[Index(k)]; }
    bool GetKeyDown(Key k) const { return down_[Index(k)]; }
    bool GetKeyUp(Key k) const { return up_[Index(k)]; }
    // -1..1. An axis set by the driver or an on-screen stick wins over the keys while it is set.
    float GetAxis(const std::string& axis) const;
    float GetAxisRaw(const std::string& axis) const { return GetAxis(axis); }

    // Backend side: raw state, sampled by BeginFrame.
    void Press(Key k) { raw_[Index(k)] = true; pressedSinceFrame_[Index(k)] = true; }
    void Release(Key k) { raw_[Index(k)] = false; }
    void SetAxis(const std::string& axis, float value) { axisOverride_[axis] = value; }
    void ClearAxis(const std::string& axis) { axisOverride_.erase(axis); }
    void BeginFrame();

private:
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    std::array<bool, kKeys> raw_{}, pressedSinceFrame_{}, held_{}, down_{}, up_{};
    std::map<std::string, float> axisOverride_;
};

}  // namespace bd
