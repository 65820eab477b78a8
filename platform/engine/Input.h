#pragma once
// Keys held, keys that went down or up this frame, and the axes "Horizontal" and "Vertical".
// Backends and the driver press keys; the world samples them once per frame (frame step 2).
#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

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
    // -1..1. An axis set by the driver or a held control wins over the keys while it is set. Several
    // controls can hold one axis at once (a thumb on the stick while the other presses the gas pedal,
    // both writing "Vertical"): the largest deflection wins, and letting go of one leaves the others.
    float GetAxis(const std::string& axis) const;
    float GetAxisRaw(const std::string& axis) const { return GetAxis(axis); }

    // Backend side: raw state, sampled by BeginFrame.
    void Press(Key k) { raw_[Index(k)] = true; pressedSinceFrame_[Index(k)] = true; }
    void Release(Key k) { raw_[Index(k)] = false; }
    // `holder` tells the controls apart (a control passes itself); the driver and the bot pass none.
    void SetAxis(const std::string& axis, float value, const void* holder = nullptr);
    void ClearAxis(const std::string& axis, const void* holder = nullptr);
    void BeginFrame();

private:
    static size_t Index(Key k) { return static_cast<size_t>(k); }
    static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
    std::array<bool, kKeys> raw_{}, pressedSinceFrame_{}, held_{}, down_{}, up_{};
    struct Held {
        const void* holder;
        float value;
    };
    std::map<std::string, std::vector<Held>> axisOverride_;   // in the order the holders took hold
};

}  // namespace bd
