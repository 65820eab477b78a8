#pragma once
// What differs between the headless run and a window: input, drawing, opening URLs. The world owns
// one backend; the windowed one arrives with the desktop front end, headless is the default.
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
};

}  // namespace bd
