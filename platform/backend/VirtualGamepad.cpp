/*
 * Attaches a virtual SDL joystick described as a game controller and turns button, stick and
 * trigger values into its raw state. Attach takes a reference on SDL's controller subsystem, which
 * the destructor or a failed Attach gives back. The setters write to the joystick handle that
 * Attach opened.
 */
#include "platform/backend/VirtualGamepad.h"

#include <SDL.h>

#include <algorithm>

namespace bd {

namespace {
SDL_Joystick* Stick(void* p) { return static_cast<SDL_Joystick*>(p); }
// Set casts a Button straight to SDL's number, so the two orders must agree; these check the
// first, a middle and the last entry.
static_assert(static_cast<int>(VirtualGamepad::Button::South) == SDL_CONTROLLER_BUTTON_A);
static_assert(static_cast<int>(VirtualGamepad::Button::Start) == SDL_CONTROLLER_BUTTON_START);
static_assert(static_cast<int>(VirtualGamepad::Button::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
// Clamping first keeps the product within 16 bits: 1 gives 32767, -1 gives -32767, and 2 counts as
// 1.
Sint16 Raw(float v) { return static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767); }
}  // namespace

std::unique_ptr<VirtualGamepad> VirtualGamepad::Attach(std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        *why = std::string("no game-controller support: ") + SDL_GetError();
        return nullptr;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    int device = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* j = device < 0 ? nullptr : SDL_JoystickOpen(device);
    if (!j) {
        *why = std::string("cannot attach a virtual pad: ") + SDL_GetError();
        // The error text was copied above, before these calls could change it.
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        return nullptr;
    }
    auto pad = std::unique_ptr<VirtualGamepad>(new VirtualGamepad(device, j));
    // Raw 0 is the middle of a trigger's range and would read as half pulled, so both are set to
    // released before the pad is handed out.
    pad->Triggers(0, 0);
    return pad;
}

VirtualGamepad::VirtualGamepad(int deviceIndex, void* joystick) : device_(deviceIndex), joystick_(joystick) {}

VirtualGamepad::~VirtualGamepad() {
    // The reverse of Attach: the handle is closed before its device is detached, and the subsystem
    // goes last.
    SDL_JoystickClose(Stick(joystick_));
    SDL_JoystickDetachVirtual(device_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void VirtualGamepad::Set(Button button, bool down) {
    // The enumeration follows SDL's controller buttons, in which A is South.
    SDL_JoystickSetVirtualButton(Stick(joystick_), static_cast<int>(button), down ? 1 : 0);
}

void VirtualGamepad::LeftStick(float x, float y) {
    SDL_JoystickSetVirtualAxis(Stick(joystick_), SDL_CONTROLLER_AXIS_LEFTX, Raw(x));
    // SDL's stick axis grows downwards, so y is negated: 1 (up) becomes -32767.
    SDL_JoystickSetVirtualAxis(Stick(joystick_), SDL_CONTROLLER_AXIS_LEFTY, Raw(-y));
}

// Maps 0 to -32768, 0.5 to 0 and 1 to 32767; values outside 0..1 are clamped.
void VirtualGamepad::Triggers(float left, float right) {
    // A trigger's joystick axis runs over the whole range from released to fully pulled.
    auto raw = [](float t) { return static_cast<Sint16>(-32768 + std::clamp(t, 0.0f, 1.0f) * 65535); };
    SDL_JoystickSetVirtualAxis(Stick(joystick_), SDL_CONTROLLER_AXIS_TRIGGERLEFT, raw(left));
    SDL_JoystickSetVirtualAxis(Stick(joystick_), SDL_CONTROLLER_AXIS_TRIGGERRIGHT, raw(right));
}

}  // namespace bd
