#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, or OpenGL ES 3.0 (the phones' API) when
// asked; the shaders and calls are the ones both run.
// Keys, the mouse and touch reach the game the way the driver's `key` and `press` do: keys through
// Input, a click on a button through CanPress and Button::Click, between two frames. Draws the 3D
// scene, the UI layer, the minimap, the screen fade and full-screen ads; plays the audio sources.
//
// Main thread only. The play loop calls PumpEvents before each frame and skips frames while the
// window is minimised; a world ticked without it (the driver in a window) pumps in PollInput.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/SceneRenderer.h"
#include "platform/backend/WindowControls.h"
#include "platform/engine/Input.h"

namespace bd {

class AudioSource;
class World;

struct WindowOptions {
    int width = 1280, height = 720;
    std::string title = "Busy Day";
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    bool sound = true;
    bool vsync = true;
    bool gles = false;        // an OpenGL ES 3.0 context instead of OpenGL 3.3 core
    bool clearOnly = false;   // benchmark: a window that only clears each frame
    SceneLook look;           // fog and blob shadows (tests compare with them off)
    bool cacheMinimap = true; // the minimap's town drawn once into a texture (tests compare with it off)
    bool skipCoveredScene = true;   // the scene not shaded under opaque UI (tests compare with it off)
    // A frame that would draw exactly what the last one drew shows the picture kept from it instead
    // (tests compare with it off).
    bool keepPicture = true;
    // Main thread, between frames: a note that comes after Open has returned (the sound device
    // opens in the background, so "no sound" is known a few frames later).
    std::function<void(const std::string&)> onNote;
};

// Platform events as the window system would send them, for tests: they go through the same queue
// and handling as real ones. Positions are window pixels from the top-left corner. Resize: the
// player drags the window to `x` by `y` pixels (the window system resizes it, as it would).
struct SyntheticEvent {
    enum Kind { MouseDown, MouseMove, MouseUp, FingerDown, FingerMove, FingerUp, KeyDown, KeyUp, Minimise, Restore, Close, Resize };
    Kind kind = MouseDown;
    float x = 0, y = 0;
    int finger = 0;
    Key key = Key::W;
};

class WindowBackend : public WindowControls {
public:
    // Opens the window on `world`; nullptr with the reason when there is no display or no such context.
    // The program reaches it through OpenWindowModule (the window module is loaded on demand), as
    // WindowControls, so that it links none of this module's symbols.
    static std::unique_ptr<WindowBackend> Open(World& world, const WindowOptions& options, std::string* why);
    ~WindowBackend() override;

    void PollInput(Input& input) override;
    void Draw(World& world) override;
    int GuiPasses() const override { return 2; }
    bool OpenUrl(const std::string& url) override;
    bool QuitRequested() const override;
    bool Screenshot(const std::string& path, std::string* why) override;

    void PumpEvents() override;
    bool Minimised() const override;
    void WaitWhileMinimised() override;
    void Push(const SyntheticEvent& event);

    int Width() const;    // drawable pixels
    int Height() const;
    double LastDrawSeconds() const;   // wall time of the last Draw, swap included
    int LastDrawCalls() const;        // GL draw calls the last frame's picture is made of (scene, map and UI)
    bool LastFrameKept() const;       // the last frame showed the kept picture: none of those calls was made
    int64_t KeptFramesShown() const;  // frames so far that showed the kept picture
    int LastShadowsDrawn() const;     // blob shadows of the last Draw
    std::string GlVersion() const;    // the context's version string ("OpenGL ES 3.0 ..." under --gles)
    bool SoundOpen() const;   // waits until the sound device's opening has finished
    int SoundChannelsPlaying() const;
    int SoundChannelVolume(const AudioSource& source) const;   // the mixer's 0..128, -1: not playing
    const std::string& Notes() const override;   // what is off and why (no sound, no font), as far as known

private:
    struct Impl;
    explicit WindowBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace bd

// The window module's entry point, found by name when the program loads it: Open, as a plain pointer
// the caller owns.
extern "C" bd::WindowControls* busyday_open_window(bd::World* world, const bd::WindowOptions* options, std::string* why);
