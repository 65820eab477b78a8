#include "platform/backend/WindowBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <map>
#include <optional>
#include <vector>

#include "platform/ads/AdPresenter.h"
#include "platform/ads/MobileAds.h"
#include "platform/backend/DrawList.h"
#include "platform/backend/Gamepad.h"
#include "platform/backend/HoldButton.h"
#include "platform/backend/LookArea.h"
#include "platform/backend/MinimapRenderer.h"
#include "platform/backend/Png.h"
#include "platform/backend/SceneRenderer.h"
#include "platform/backend/SoundOutput.h"
#include "platform/backend/UiLayout.h"
#include "platform/backend/UiRenderer.h"
#include "platform/backend/WindowAdPresenter.h"
#include "platform/engine/Button.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/Slider.h"
#include "platform/engine/World.h"
#include "platform/fade/ScreenFade.h"

extern char** environ;

namespace bd {

namespace {

const std::pair<SDL_Scancode, Key> kKeys[] = {
    {SDL_SCANCODE_W, Key::W},           {SDL_SCANCODE_A, Key::A},          {SDL_SCANCODE_S, Key::S},
    {SDL_SCANCODE_D, Key::D},           {SDL_SCANCODE_Q, Key::Q},          {SDL_SCANCODE_E, Key::E},
    {SDL_SCANCODE_R, Key::R},           {SDL_SCANCODE_F, Key::F},          {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_RETURN, Key::Return}, {SDL_SCANCODE_LSHIFT, Key::LeftShift}, {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_ESCAPE, Key::Escape}, {SDL_SCANCODE_AC_BACK, Key::Escape}, {SDL_SCANCODE_UP, Key::UpArrow},
    {SDL_SCANCODE_DOWN, Key::DownArrow}, {SDL_SCANCODE_LEFT, Key::LeftArrow}, {SDL_SCANCODE_RIGHT, Key::RightArrow},
};

std::optional<Key> KeyOf(SDL_Scancode s) {
    for (auto& [sc, k] : kKeys)
        if (sc == s) return k;
    return std::nullopt;
}

SDL_Scancode ScancodeOf(Key k) {
    for (auto& [sc, key] : kKeys)
        if (key == k) return sc;
    return SDL_SCANCODE_UNKNOWN;
}

// What one finger (or the mouse) holds since it went down.
struct Pointer {
    enum Target { None, ButtonTarget, JoystickTarget, HoldTarget, LookTarget, AdTarget, SliderTarget } target = None;
    RefBase control;
    Vec2 last;            // canvas units
    Vec2 centre;          // joystick: the stick's centre
    float radius = 1;     // joystick: the stick's reach
    Rect track;           // slider: its bar
};

// A draggable slider follows the finger along its bar.
void DragSlider(Slider& s, const Rect& track, Vec2 at) {
    float t = track.width > 0 ? std::clamp((at.x - track.x) / track.width, 0.0f, 1.0f) : 0.0f;
    s.SetValue(s.minValue + t * (s.maxValue - s.minValue));
}

}  // namespace

struct WindowBackend::Impl {
    World* world = nullptr;
    WindowOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    // Made once the context exists, gone before it goes.
    std::unique_ptr<SceneRenderer> scenePtr = std::make_unique<SceneRenderer>();
    std::unique_ptr<UiRenderer> uiPtr = std::make_unique<UiRenderer>();
    SceneRenderer& scene = *scenePtr;
    UiRenderer& ui = *uiPtr;
    std::unique_ptr<MinimapRenderer> minimapPtr = std::make_unique<MinimapRenderer>();
    MinimapRenderer& minimap = *minimapPtr;
    SoundOutput sound;
    std::string notes;
    bool quit = false, minimised = false, pumped = false, fullscreen = false, soundNoted = false;
    std::map<int64_t, Pointer> pointers;   // -1 the mouse, else the finger's id
    std::vector<pid_t> openers;
    double lastDraw = 0;
    int lastDrawCalls = 0;
    int drawW = 0, drawH = 0;
    DrawList frame, last;   // the calls of the frame being drawn, and of the one before

    // The kept picture: drawn off screen from `list`, and copied to the window again for every frame
    // that lists exactly the same calls. It is drawn upside down (clip origin at the top), which
    // lays it out in memory the way the window is, so that the software renderer copies it with a
    // plain memory copy; and with the window's depth format, so that it comes out the same to the
    // pixel as drawing into the window.
    struct KeptPicture {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool valid = false;
        DrawList list;
    } kept;
    bool canKeep = false;       // the context can draw the kept picture as the window would
    GLenum keptDepthFormat = 0;
    bool lastKept = false;      // the last frame showed the kept picture
    int64_t keptShown = 0;
    std::unique_ptr<Gamepad> pad;   // made once the window is open

    ~Impl() {
        pad.reset();
        // The sound opener initialises an SDL subsystem: it must be done before ours are shut down.
        sound.IsOpen();
        for (pid_t p : openers) waitpid(p, nullptr, WNOHANG);
        scenePtr.reset();
        uiPtr.reset();
        minimapPtr.reset();
        DropKept();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    CanvasScaling Scaling() const { return ScaleCanvas(drawW, drawH); }

    // Window pixels (top-left origin) to canvas units (bottom-left origin).
    Vec2 ToCanvas(float x, float y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window, &w, &h);
        Vec2 size = Scaling().size;
        return {x / std::max(1, w) * size.x, (1 - y / std::max(1, h)) * size.y};
    }

    void ReleaseAll() {
        for (auto& [id, p] : pointers) Up(p, p.last, false);
        pointers.clear();
        for (auto& [sc, k] : kKeys) world->GetInput().Release(k);
        if (pad) pad->ReleaseAll();
    }

    // The back key, from the keyboard or a pad: it closes a full-screen ad first, as on a phone, and
    // the game does not see it.
    void BackKey(bool down) {
        Input& in = world->GetInput();
        if (!down) in.Release(Key::Escape);
        else if (GetAdPresenter(*world).IsShowing()) GetAdPresenter(*world).Close();
        else in.Press(Key::Escape);
    }

    void Down(int64_t id, Vec2 at) {
        Pointer p;
        p.last = at;
        AdPresenter& ads = GetAdPresenter(*world);
        if (ads.IsShowing()) {
            // A full-screen ad takes every touch; only its close button does anything.
            if (WindowAdPresenter::CloseButton(Scaling().size).Contains(at)) p.target = Pointer::AdTarget;
            pointers[id] = p;
            return;
        }
        std::vector<UiNode> nodes = LayoutUi(*world, Scaling().size);
        const UiNode* hit = HitTest(nodes, at);
        if (hit) {
            if (Joystick* j = ControlAt<Joystick>(*hit); j && j->IsActiveAndEnabled()) {
                p.target = Pointer::JoystickTarget;
                p.control = RefBase(j);
                p.centre = {hit->rect.x + hit->rect.width / 2, hit->rect.y + hit->rect.height / 2};
                p.radius = std::max(1.0f, std::min(hit->rect.width, hit->rect.height) / 2);
                world->Guard(j, "Move", [&] { j->Move((at.x - p.centre.x) / p.radius, (at.y - p.centre.y) / p.radius); });
            } else if (HoldButton* h = ControlAt<HoldButton>(*hit); h && h->IsActiveAndEnabled()) {
                p.target = Pointer::HoldTarget;
                p.control = RefBase(h);
                world->Guard(h, "Hold", [&] { h->Hold(); });
            } else if (Slider* s = ControlAt<Slider>(*hit); s && s->IsActiveAndEnabled() && s->interactable) {
                p.target = Pointer::SliderTarget;
                p.control = RefBase(s);
                p.track = hit->rect;
                DragSlider(*s, p.track, at);
            } else if (Button* b = ControlAt<Button>(*hit)) {
                p.target = Pointer::ButtonTarget;
                p.control = RefBase(b);
            } else if (LookArea* l = ControlAt<LookArea>(*hit); l && l->IsActiveAndEnabled()) {
                p.target = Pointer::LookTarget;
                p.control = RefBase(l);
            }
        }
        pointers[id] = p;
    }

    void Move(Pointer& p, Vec2 at) {
        Vec2 from = p.last;
        p.last = at;
        Entity* e = p.control.Resolve();
        if (p.target == Pointer::JoystickTarget) {
            if (auto* j = dynamic_cast<Joystick*>(e))
                world->Guard(j, "Move", [&] { j->Move((at.x - p.centre.x) / p.radius, (at.y - p.centre.y) / p.radius); });
        } else if (p.target == Pointer::LookTarget) {
            if (auto* l = dynamic_cast<LookArea*>(e)) l->Drag(at.x - from.x, at.y - from.y);
        } else if (p.target == Pointer::SliderTarget) {
            if (auto* s = dynamic_cast<Slider*>(e)) DragSlider(*s, p.track, at);
        }
    }

    // `click`: false when the pointer is cancelled (focus lost) rather than lifted.
    void Up(Pointer& p, Vec2 at, bool click) {
        Entity* e = p.control.Resolve();
        switch (p.target) {
            case Pointer::None: break;
            case Pointer::AdTarget:
                if (click && WindowAdPresenter::CloseButton(Scaling().size).Contains(at)) GetAdPresenter(*world).Close();
                break;
            case Pointer::JoystickTarget:
                if (auto* j = dynamic_cast<Joystick*>(e)) world->Guard(j, "Release", [&] { j->Release(); });
                break;
            case Pointer::HoldTarget:
                if (auto* h = dynamic_cast<HoldButton*>(e)) world->Guard(h, "Release", [&] { h->Release(); });
                break;
            case Pointer::LookTarget:
                if (auto* l = dynamic_cast<LookArea*>(e)) l->Release();
                break;
            case Pointer::SliderTarget: break;   // it stays where the finger left it
            case Pointer::ButtonTarget: {
                auto* b = dynamic_cast<Button*>(e);
                if (!click || !b || GetAdPresenter(*world).IsShowing()) break;
                // A click lands where it was lifted: still this button, on top, and pressable — the
                // same test as the driver's `press`, then the same Click.
                std::vector<UiNode> nodes = LayoutUi(*world, Scaling().size);
                const UiNode* hit = HitTest(nodes, at);
                if (hit && ControlAt<Button>(*hit) == b && CanPress(*b)) world->Guard(b, "Click", [&] { b->Click(); });
                break;
            }
        }
    }

    void Handle(const SDL_Event& e) {
        Input& in = world->GetInput();
        if (pad && pad->Handle(e)) return;
        switch (e.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: quit = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: minimised = true; ReleaseAll(); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED: minimised = false; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: ReleaseAll(); break;   // no key stays held behind our back
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.scancode == SDL_SCANCODE_F11) {
                    fullscreen = !fullscreen;
                    SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    break;
                }
                if (auto k = KeyOf(e.key.keysym.scancode)) {
                    if (*k == Key::Escape) BackKey(true);
                    else in.Press(*k);
                }
                break;
            case SDL_KEYUP:
                if (auto k = KeyOf(e.key.keysym.scancode)) in.Release(*k);
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Down(-1, ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    if (auto it = pointers.find(-1); it != pointers.end())
                        Move(it->second, ToCanvas(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    if (auto it = pointers.find(-1); it != pointers.end()) {
                        Pointer p = it->second;
                        pointers.erase(it);
                        Up(p, ToCanvas(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), true);
                    }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                int w = 1, h = 1;
                SDL_GetWindowSize(window, &w, &h);
                Vec2 at = ToCanvas(e.tfinger.x * w, e.tfinger.y * h);
                int64_t id = static_cast<int64_t>(e.tfinger.fingerId & 0x7fffffff);
                auto it = pointers.find(id);
                if (e.type == SDL_FINGERDOWN) Down(id, at);
                else if (it != pointers.end() && e.type == SDL_FINGERMOTION) Move(it->second, at);
                else if (it != pointers.end()) {
                    Pointer p = it->second;
                    pointers.erase(it);
                    Up(p, at, true);
                }
                break;
            }
            default: break;
        }
    }

    void DrawAd(const AdPresenter& ads, const CanvasScaling& s) {
        const AdPresentation* ad = ads.Current();
        if (!ad) return;
        Vec2 size = s.size;
        ui.FillRect({0, 0, size.x, size.y}, {0.06f, 0.07f, 0.09f, 0.97f});
        Rect card{size.x / 2 - 420, size.y / 2 - 220, 840, 440};
        bool video = ad->format == AdFormat::RewardedVideo;
        ui.FillRect(card, video ? Color{0.20f, 0.35f, 0.62f, 1} : Color{0.55f, 0.28f, 0.45f, 1});
        ui.DrawText(std::string("Ad - ") + ad->network + " " + AdFormatName(ad->format), {card.x + 24, card.y + card.height - 64, card.width - 48, 48},
                    24, {1, 1, 1, 0.85f}, 0);
        ui.DrawText(ad->headline.empty() ? "Advertisement" : ad->headline, {card.x, card.y + 140, card.width, 160}, 44,
                    Color::White(), 4);
        if (video) {
            float left = ads.CountdownLeft();
            std::string line = left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                                        : "Reward earned - close the video";
            ui.DrawText(line, {card.x, card.y + 40, card.width, 80}, 30, {1, 1, 1, 0.9f}, 4);
            float total = std::max(0.001f, ad->videoSeconds);
            ui.FillRect({card.x, card.y, card.width * (1 - left / total), 8}, {1, 0.85f, 0.2f, 1});
        }
        Rect close = WindowAdPresenter::CloseButton(size);
        ui.FillCircle(close, {1, 1, 1, 0.92f});
        ui.DrawText("X", close, 36, {0.1f, 0.1f, 0.1f, 1}, 4);
    }

    // The banner strip at its position; sizes are the ad formats' own, in canvas units (a smart
    // banner spans the screen's width).
    void DrawBanner(const CanvasScaling& s) {
        auto banner = CurrentBanner();
        if (!banner || !banner->IsLoaded() || !banner->IsVisible()) return;
        Vec2 size{320, 50};
        switch (banner->Size()) {
            case AdSize::Banner: break;
            case AdSize::MediumRectangle: size = {300, 250}; break;
            case AdSize::IABBanner: size = {468, 60}; break;
            case AdSize::Leaderboard: size = {728, 90}; break;
            case AdSize::SmartBanner: size = {s.size.x, 60}; break;
        }
        float left = 0, centreX = (s.size.x - size.x) / 2, right = s.size.x - size.x;
        float top = s.size.y - size.y, middle = (s.size.y - size.y) / 2, bottom = 0;
        Vec2 at{centreX, top};
        switch (banner->Position()) {
            case AdPosition::Top: at = {centreX, top}; break;
            case AdPosition::Bottom: at = {centreX, bottom}; break;
            case AdPosition::TopLeft: at = {left, top}; break;
            case AdPosition::TopRight: at = {right, top}; break;
            case AdPosition::BottomLeft: at = {left, bottom}; break;
            case AdPosition::BottomRight: at = {right, bottom}; break;
            case AdPosition::Center: at = {centreX, middle}; break;
        }
        Rect r{at.x, at.y, size.x, size.y};
        ui.FillRect(r, {0.97f, 0.97f, 0.97f, 1});
        ui.FillRect({r.x, r.y, r.width, 2}, {0.6f, 0.6f, 0.6f, 1});
        ui.DrawText("Test banner  " + banner->Unit(), r, 18, {0.2f, 0.2f, 0.2f, 1}, 4);
    }

    void DropKept() {
        if (kept.fbo) glDeleteFramebuffers(1, &kept.fbo);
        if (kept.color) glDeleteTextures(1, &kept.color);
        if (kept.depth) glDeleteRenderbuffers(1, &kept.depth);
        kept = {};
    }

    // Whether a picture drawn off screen can match the window's to the pixel, and in which depth
    // format: the window's colour is 8 bits a channel, and the clip origin can be put at the top.
    bool CanKeepPictures() {
        bool clipControl = options.gles
                               ? epoxy_has_gl_extension("GL_EXT_clip_control") && epoxy_has_gl_extension("GL_EXT_texture_format_BGRA8888")
                               : epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
        if (!clipControl) return false;
        GLint bits[3] = {0, 0, 0}, depth = 0, stencil = 0, depthType = 0;
        GLenum colour = options.gles ? GL_BACK : GL_BACK_LEFT;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const GLenum sizes[3] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE};
        for (int i = 0; i < 3; ++i) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour, sizes[i], &bits[i]);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_COMPONENT_TYPE, &depthType);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
        while (glGetError() != GL_NO_ERROR) {}
        if (bits[0] != 8 || bits[1] != 8 || bits[2] != 8) return false;
        if (depth == 16) keptDepthFormat = GL_DEPTH_COMPONENT16;
        else if (depth == 24) keptDepthFormat = stencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
        else if (depth == 32 && depthType == GL_FLOAT) keptDepthFormat = GL_DEPTH_COMPONENT32F;
        else if (depth == 32 && !options.gles) keptDepthFormat = GL_DEPTH_COMPONENT32;
        else return false;
        return true;
    }

    // The off-screen target at the window's size; false when it cannot be made.
    bool KeptTarget() {
        if (kept.fbo && kept.width == drawW && kept.height == drawH) return true;
        if (drawW <= 0 || drawH <= 0) return false;
        DropKept();
        kept.width = drawW, kept.height = drawH;
        glGenTextures(1, &kept.color);
        glBindTexture(GL_TEXTURE_2D, kept.color);
        // Stored as the window is (blue, green, red, alpha), so the copy to it converts nothing.
        if (options.gles) glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, drawW, drawH, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
        else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, drawW, drawH, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &kept.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, kept.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, keptDepthFormat, drawW, drawH);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &kept.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, kept.fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, kept.color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, keptDepthFormat == GL_DEPTH24_STENCIL8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                  GL_RENDERBUFFER, kept.depth);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            DropKept();
            canKeep = false;   // it will not work at another size either
        }
        return complete;
    }

    void ClipOriginAtTop(bool top) {
        GLenum origin = top ? GL_UPPER_LEFT : GL_LOWER_LEFT;
        if (options.gles) glClipControlEXT(origin, GL_NEGATIVE_ONE_TO_ONE_EXT);
        else glClipControl(origin, GL_NEGATIVE_ONE_TO_ONE);
    }

    void ShowKept() {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDisable(GL_SCISSOR_TEST);
        // Turned over again on the way: right way up on screen.
        glBlitFramebuffer(0, 0, drawW, drawH, 0, drawH, drawW, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Draws the frame's list, or shows the kept picture when the list is the one it was drawn from.
    // A list is kept from its second frame in a row: what changes every frame never pays for the
    // off-screen copy. One that writes into a texture is never kept (see DrawList).
    void Present() {
        lastKept = false;
        lastDrawCalls = frame.DrawCalls();
        bool keepable = canKeep && !frame.FillsTextures();
        if (keepable && kept.valid && kept.width == drawW && kept.height == drawH && frame == kept.list) {
            ShowKept();
            lastKept = true;
            ++keptShown;
        } else if (keepable && frame == last && KeptTarget()) {
            glBindFramebuffer(GL_FRAMEBUFFER, kept.fbo);
            ClipOriginAtTop(true);
            frame.Run(drawH);
            ClipOriginAtTop(false);
            kept.list = frame;
            kept.valid = true;
            ShowKept();
        } else {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            frame.Run();
        }
        std::swap(frame, last);
    }

    void Render(World& w) {
        SDL_GL_GetDrawableSize(window, &drawW, &drawH);
        if (options.clearOnly) {
            glViewport(0, 0, drawW, drawH);
            glClearColor(0.2f, 0.3f, 0.4f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            return;
        }
        frame.Reset();
        CanvasScaling s = Scaling();
        std::vector<UiNode> nodes = LayoutUi(w, s.size);
        // Under an opaque full-screen panel the 3D scene and what lies below would be drawn for
        // nothing: a clear to the panel's colour is the same picture.
        std::optional<Backdrop> backdrop = OpaqueBackdrop(nodes, s.size);
        const SceneObject* pressed = nullptr;
        for (auto& [id, p] : pointers)
            if (p.target == Pointer::ButtonTarget)
                if (auto* b = dynamic_cast<Button*>(p.control.Resolve())) pressed = &b->Object();
        ScreenFade* fade = ScreenFade::Of(w);
        bool fading = fade && fade->alpha > 0;
        if (backdrop) {
            frame.Viewport(0, 0, drawW, drawH);
            frame.ClearColor(backdrop->color.r, backdrop->color.g, backdrop->color.b, 1);
            frame.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            // The scene under opaque title bars, buttons and HUD bars would be shaded only to be
            // painted over. Not while the screen fades, to keep to what is plainly safe.
            std::vector<PixelRect> covered;
            if (options.skipCoveredScene && !fading) covered = OpaqueRects(nodes, s, drawW, drawH, pressed);
            scene.Draw(w, drawW, drawH, frame, covered);
            minimap.Draw(w, drawW, drawH, s, frame);
        }
        ui.Begin(drawW, drawH, s, frame);
        if (!backdrop) minimap.DrawLabels(ui);
        if (backdrop) {
            std::vector<UiNode> above(nodes.begin() + static_cast<std::ptrdiff_t>(backdrop->index + (backdrop->alsoDraw ? 0 : 1)), nodes.end());
            ui.DrawNodes(above, pressed);
        } else {
            ui.DrawNodes(nodes, pressed);
        }
        if (pad) pad->DrawFocus(ui, nodes);
        if (fading)
            ui.FillRect({0, 0, s.size.x, s.size.y}, {fade->color.r, fade->color.g, fade->color.b, mathf::Clamp01(fade->alpha)});
        DrawBanner(s);
        DrawAd(GetAdPresenter(w), s);
        ui.End();
        Present();
    }
};

std::unique_ptr<WindowBackend> WindowBackend::Open(World& world, const WindowOptions& options, std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        *why = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Without a display SDL falls back to an off-screen driver: a window there is one nobody sees.
    // Only a driver asked for by name (SDL_VIDEODRIVER) may be one of those.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && !std::getenv("SDL_VIDEODRIVER") &&
        (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        *why = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->world = &world;
    impl->options = options;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                    options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) {
        *why = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->gl = SDL_GL_CreateContext(impl->window);
    if (!impl->gl) {
        *why = std::string(options.gles ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    SDL_GL_GetDrawableSize(impl->window, &impl->drawW, &impl->drawH);
    std::string note;
    impl->scene.SetLook(options.look);
    if (!impl->scene.Init(why) || !impl->ui.Init(options.fontPath, &note) || !impl->minimap.Init(why, options.cacheMinimap)) {
        if (why->empty()) *why = note;
        return nullptr;
    }
    if (!note.empty()) impl->notes += note + "\n";
    note.clear();
    impl->canKeep = options.keepPicture && !options.clearOnly && impl->CanKeepPictures();
    // Sound opens in the background; the first frames do not wait for it.
    if (options.sound) impl->sound.StartOpening();
    Impl* m = impl.get();
    m->pad = std::make_unique<Gamepad>(
        world, [m] { return LayoutUi(*m->world, m->Scaling().size); }, [m](Key, bool down) { m->BackKey(down); });
    // Ads shown while this window is open are drawn by it.
    SetAdPresenter(world, std::make_unique<WindowAdPresenter>());
    return std::unique_ptr<WindowBackend>(new WindowBackend(std::move(impl)));
}

WindowBackend::WindowBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowBackend::~WindowBackend() = default;

void WindowBackend::PumpEvents() {
    Impl& m = *impl_;
    m.pumped = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) m.Handle(e);
    for (auto it = m.openers.begin(); it != m.openers.end();)
        it = waitpid(*it, nullptr, WNOHANG) != 0 ? m.openers.erase(it) : it + 1;
}

void WindowBackend::PollInput(Input&) {
    Impl& m = *impl_;
    if (!m.pumped) PumpEvents();
    m.pumped = false;
    m.pad->Frame();
    for (LookArea* l : m.world->FindObjectsOfType<LookArea>())
        if (l->Enabled()) l->Latch();
}

void WindowBackend::Draw(World& world) {
    Impl& m = *impl_;
    if (std::string why; !m.soundNoted && m.options.sound && m.sound.OpeningDone(&why)) {
        m.soundNoted = true;
        if (!why.empty()) {
            m.notes += why + "\n";
            if (m.options.onNote) m.options.onNote(why);
        }
    }
    if (!m.minimised) {
        auto start = std::chrono::steady_clock::now();
        m.Render(world);
        SDL_GL_SwapWindow(m.window);
        m.lastDraw = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // After the swap: a sound starts with the frame that shows what made it, however long drawing took.
    m.sound.Sync(world);
}

bool WindowBackend::OpenUrl(const std::string& url) {
    // Device::OpenUrl let only http and https through; the URL is one argument, no shell sees it.
    std::string prog = "xdg-open", arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    impl_->openers.push_back(pid);
    return true;
}

bool WindowBackend::QuitRequested() const { return impl_->quit; }
bool WindowBackend::Minimised() const { return impl_->minimised; }

void WindowBackend::WaitWhileMinimised() {
    Impl& m = *impl_;
    SDL_Event e;
    while (m.minimised && !m.quit)
        if (SDL_WaitEventTimeout(&e, 200)) m.Handle(e);
}

bool WindowBackend::Screenshot(const std::string& path, std::string* why) {
    Impl& m = *impl_;
    // Between frames the world is as it was drawn: drawing it again into the back buffer gives the
    // frame on screen without keeping a copy of every frame.
    m.Render(*m.world);
    glFinish();
    PixelImage img;
    img.width = m.drawW;
    img.height = m.drawH;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    // GL's rows run bottom to top; a PNG's top to bottom. The frame is opaque.
    std::vector<unsigned char> row(static_cast<size_t>(img.width) * 4);
    for (int y = 0; y < img.height / 2; ++y) {
        unsigned char* a = &img.rgba[static_cast<size_t>(y) * row.size()];
        unsigned char* b = &img.rgba[static_cast<size_t>(img.height - 1 - y) * row.size()];
        std::swap_ranges(a, a + row.size(), b);
    }
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    if (!WritePng(path, img)) {
        *why = "cannot write " + path;
        return false;
    }
    return true;
}

void WindowBackend::Push(const SyntheticEvent& s) {
    Impl& m = *impl_;
    SDL_Event e{};
    Uint32 id = SDL_GetWindowID(m.window);
    int w = 1, h = 1;
    SDL_GetWindowSize(m.window, &w, &h);
    switch (s.kind) {
        case SyntheticEvent::MouseDown:
        case SyntheticEvent::MouseUp:
            e.type = s.kind == SyntheticEvent::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = id;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = s.kind == SyntheticEvent::MouseDown ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = static_cast<Sint32>(s.x);
            e.button.y = static_cast<Sint32>(s.y);
            break;
        case SyntheticEvent::MouseMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = id;
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = static_cast<Sint32>(s.x);
            e.motion.y = static_cast<Sint32>(s.y);
            break;
        case SyntheticEvent::FingerDown:
        case SyntheticEvent::FingerMove:
        case SyntheticEvent::FingerUp:
            e.type = s.kind == SyntheticEvent::FingerDown ? SDL_FINGERDOWN : s.kind == SyntheticEvent::FingerUp ? SDL_FINGERUP : SDL_FINGERMOTION;
            e.tfinger.fingerId = s.finger;
            e.tfinger.x = s.x / w;
            e.tfinger.y = s.y / h;
            e.tfinger.pressure = 1;
            break;
        case SyntheticEvent::KeyDown:
        case SyntheticEvent::KeyUp:
            e.type = s.kind == SyntheticEvent::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = id;
            e.key.state = s.kind == SyntheticEvent::KeyDown ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.scancode = ScancodeOf(s.key);
            e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
            break;
        case SyntheticEvent::Resize:
            SDL_SetWindowSize(m.window, static_cast<int>(s.x), static_cast<int>(s.y));
            return;
        case SyntheticEvent::Minimise:
        case SyntheticEvent::Restore:
        case SyntheticEvent::Close:
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = id;
            e.window.event = s.kind == SyntheticEvent::Minimise ? SDL_WINDOWEVENT_MINIMIZED
                             : s.kind == SyntheticEvent::Restore ? SDL_WINDOWEVENT_RESTORED
                                                                 : SDL_WINDOWEVENT_CLOSE;
            break;
    }
    SDL_PushEvent(&e);
}

int WindowBackend::Width() const { return impl_->drawW; }
int WindowBackend::Height() const { return impl_->drawH; }
double WindowBackend::LastDrawSeconds() const { return impl_->lastDraw; }
int WindowBackend::LastDrawCalls() const { return impl_->lastDrawCalls; }
bool WindowBackend::LastFrameKept() const { return impl_->lastKept; }
int64_t WindowBackend::KeptFramesShown() const { return impl_->keptShown; }
int WindowBackend::LastShadowsDrawn() const { return impl_->scene.ShadowsDrawn(); }
std::string WindowBackend::GlVersion() const {
    const GLubyte* v = glGetString(GL_VERSION);
    return v ? reinterpret_cast<const char*>(v) : "";
}
bool WindowBackend::SoundOpen() const { return impl_->sound.IsOpen(); }
int WindowBackend::SoundChannelsPlaying() const { return impl_->sound.PlayingChannels(); }
int WindowBackend::SoundChannelVolume(const AudioSource& source) const { return impl_->sound.ChannelVolume(source); }
const std::string& WindowBackend::Notes() const { return impl_->notes; }

}  // namespace bd

extern "C" bd::WindowControls* busyday_open_window(bd::World* world, const bd::WindowOptions* options, std::string* why) {
    return bd::WindowBackend::Open(*world, *options, why).release();
}
