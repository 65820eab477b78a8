#pragma once
// What differs between the headless run and a window: input, drawing, opening URLs, screenshots. The
// world owns one backend; headless is the default, the windowed one is platform/backend/WindowBackend.h.
#include <string>

namespace bd {

class World;
class Input;

class Backend {
public:
    virtual ~Backend() = default;
    virtual void PollInput(Input&) {}             // frame step 2, before the input is sampled
    virtual void Draw(World&) {}                  // frame step 7
    virtual int GuiPasses() const { return 1; }   // the immediate-mode GUI runs twice in a window
    virtual bool OpenUrl(const std::string&) { return true; }   // headless: only recorded
    virtual bool QuitRequested() const { return false; }
    // Writes the last drawn frame as a PNG file; false with the reason in `why` when it cannot.
    virtual bool Screenshot(const std::string& path, std::string* why) {
        if (why) *why = "there is no window to take a screenshot of (headless run)";
        return false;
    }
};

}  // namespace bd
