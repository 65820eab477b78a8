#pragma once
// A game controller that exists only in SDL (its virtual joystick), for tests: it is attached like
// a pad plugged in, and its buttons, sticks and triggers are set from code. The window sees it on
// its next event pump, as it would see a real one.
#include <memory>
#include <string>

namespace bd {

class VirtualGamepad {
public:
    enum class Button { South, East, West, North, Back, Guide, Start, LeftStick, RightStick, LeftShoulder,
                        RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight };
    // nullptr with the reason when SDL cannot attach one.
    static std::unique_ptr<VirtualGamepad> Attach(std::string* why);
    ~VirtualGamepad();   // pulled out

    void Set(Button button, bool down);
    void LeftStick(float x, float y);   // -1..1 each, y up
    void Triggers(float left, float right);   // 0..1 each

private:
    VirtualGamepad(int deviceIndex, void* joystick);
    int device_;
    void* joystick_;
};

}  // namespace bd
