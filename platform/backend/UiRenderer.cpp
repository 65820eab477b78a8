#include "platform/backend/UiRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/backend/GlProgram.h"
#include "platform/backend/HoldButton.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Joystick.h"
#include "platform/engine/RawImage.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"

namespace bd {

namespace {

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;   // the unit square
uniform vec4 uRect;                  // x, y, width, height in canvas units
uniform vec2 uCanvas;
uniform vec4 uUv;                    // u0, v0, u1, v1
out vec2 vLocal;
out vec2 vUv;
void main() {
    vLocal = aPos;
    vUv = mix(uUv.xy, uUv.zw, aPos);
    vec2 p = uRect.xy + aPos * uRect.zw;
    gl_Position = vec4(p / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Modes: 0 flat colour, 1 picture (RGBA texture), 2 text (the texture's alpha), 3 disc.
const char* kUiFs = R"(
in vec2 vLocal;
in vec2 vUv;
uniform vec4 uColor;
uniform int uMode;
uniform int uFillMethod;     // -1 whole; 0 horizontal, 1 vertical, 2..4 radial 90/180/360
uniform float uFill;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    if (uFillMethod == 0 && vLocal.x > uFill) discard;
    if (uFillMethod == 1 && vLocal.y > uFill) discard;
    if (uFillMethod == 2 && atan(vLocal.x, vLocal.y) / 1.5707963 > uFill) discard;
    if (uFillMethod == 3 && atan(vLocal.x - 0.5, vLocal.y) / 3.1415926 + 0.5 > uFill) discard;
    if (uFillMethod == 4) {
        float a = atan(vLocal.x - 0.5, vLocal.y - 0.5) / 6.2831853;
        if (a < 0.0) a += 1.0;
        if (a > uFill) discard;
    }
    vec4 c = uColor;
    if (uMode == 1) c *= texture(uTex, vUv);
    if (uMode == 2) c.a *= texture(uTex, vUv).a;
    if (uMode == 3 && length(vLocal - 0.5) > 0.5) discard;
    fragColor = c;
}
)";

Color Tint(Color a, Color b, float alpha = 1) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a * alpha}; }

struct TextKey {
    std::string text;
    int pixelSize, wrap, hAlign;
    auto operator<=>(const TextKey&) const = default;
};

struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    int64_t lastUsed = 0;
};

}  // namespace

struct UiRenderer::Impl {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint uRect = -1, uCanvas = -1, uUv = -1, uColor = -1, uMode = -1, uFillMethod = -1, uFill = -1, uTex = -1;
    std::string fontPath;
    bool fontsOk = false;
    std::map<int, TTF_Font*> fonts;
    std::map<TextKey, Texture> texts;
    std::map<const void*, std::pair<std::weak_ptr<const std::vector<unsigned char>>, Texture>> pictures;
    int64_t frame = 0;
    int drawCalls = 0;
    CanvasScaling scaling;

    ~Impl() {
        for (auto& [k, t] : texts) glDeleteTextures(1, &t.id);
        for (auto& [k, p] : pictures) glDeleteTextures(1, &p.second.id);
        for (auto& [s, f] : fonts) TTF_CloseFont(f);
        if (fontsOk) TTF_Quit();
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }

    void Quad(const Rect& r, Color c, int mode, int fillMethod = -1, float fill = 1, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
        if (c.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
        glUniform4f(uRect, r.x, r.y, r.width, r.height);
        glUniform4f(uUv, u0, v0, u1, v1);
        glUniform4f(uColor, c.r, c.g, c.b, c.a);
        glUniform1i(uMode, mode);
        glUniform1i(uFillMethod, fillMethod);
        glUniform1f(uFill, fill);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++drawCalls;
    }

    TTF_Font* Font(int pixelSize) {
        if (!fontsOk) return nullptr;
        auto it = fonts.find(pixelSize);
        if (it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFont(fontPath.c_str(), pixelSize);
        fonts[pixelSize] = f;
        return f;
    }

    static GLuint Upload(int w, int h, const void* rgba) {
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return id;
    }

    // A text rendered once per content, size and wrap width, then reused while it is on screen.
    const Texture* TextTexture(const TextKey& key) {
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* font = Font(key.pixelSize);
        if (!font) return nullptr;
        TTF_SetFontWrappedAlign(font, key.hAlign == 0 ? TTF_WRAPPED_ALIGN_LEFT
                                      : key.hAlign == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, key.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(std::max(0, key.wrap)));
        if (!s) return nullptr;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(s);
        if (!rgba) return nullptr;
        // Rows packed tightly for the upload.
        std::vector<unsigned char> px(static_cast<size_t>(rgba->w) * rgba->h * 4);
        for (int y = 0; y < rgba->h; ++y)
            std::memcpy(&px[static_cast<size_t>(y) * rgba->w * 4], static_cast<unsigned char*>(rgba->pixels) + y * rgba->pitch,
                        static_cast<size_t>(rgba->w) * 4);
        Texture t{Upload(rgba->w, rgba->h, px.data()), rgba->w, rgba->h, frame};
        SDL_FreeSurface(rgba);
        return &(texts[key] = t);
    }

    void Text(const std::string& text, const Rect& r, int fontSize, Color c, int alignment) {
        if (text.empty() || c.a <= 0.001f) return;
        int px = std::max(4, static_cast<int>(std::lround(fontSize * scaling.scale)));
        int hAlign = std::clamp(alignment, 0, 8) % 3, vAlign = std::clamp(alignment, 0, 8) / 3;
        int wrap = std::max(1, static_cast<int>(r.width * scaling.scale));
        const Texture* t = TextTexture({text, px, wrap, hAlign});
        if (!t) return;
        float w = t->width / scaling.scale, h = t->height / scaling.scale;
        float x = hAlign == 0 ? r.x : hAlign == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
        float y = vAlign == 0 ? r.y + r.height - h : vAlign == 1 ? r.y + (r.height - h) / 2 : r.y;
        // Whole pixels keep the glyphs sharp.
        x = std::round(x * scaling.scale) / scaling.scale;
        y = std::round(y * scaling.scale) / scaling.scale;
        glBindTexture(GL_TEXTURE_2D, t->id);
        Quad({x, y, w, h}, c, 2, -1, 1, 0, 1, 1, 0);   // surfaces are top row first
    }

    void Picture(const RawImage& img, const Rect& r, float alpha) {
        const auto& pixels = img.Pixels();
        Color c = Tint(img.color, Color::White(), alpha);
        if (!pixels || img.textureWidth <= 0 || img.textureHeight <= 0 ||
            pixels->size() < static_cast<size_t>(img.textureWidth) * img.textureHeight * 4) {
            Quad(r, c, 0);   // nothing downloaded yet: the frame of the picture in its colour
            return;
        }
        auto& entry = pictures[pixels.get()];
        if (entry.first.lock() != pixels) {
            glDeleteTextures(1, &entry.second.id);
            entry = {pixels, Texture{Upload(img.textureWidth, img.textureHeight, pixels->data()), img.textureWidth,
                                     img.textureHeight, frame}};
        }
        entry.second.lastUsed = frame;
        glBindTexture(GL_TEXTURE_2D, entry.second.id);
        Quad(r, c, 1, -1, 1, 0, 1, 1, 0);   // downloaded rows run top to bottom
    }

    void Evict() {
        for (auto it = texts.begin(); it != texts.end();)
            if (frame - it->second.lastUsed > 120) glDeleteTextures(1, &it->second.id), it = texts.erase(it);
            else ++it;
        for (auto it = pictures.begin(); it != pictures.end();)
            if (frame - it->second.second.lastUsed > 120 || it->second.first.expired())
                glDeleteTextures(1, &it->second.second.id), it = pictures.erase(it);
            else ++it;
    }
};

UiRenderer::UiRenderer() : impl_(std::make_unique<Impl>()) {}
UiRenderer::~UiRenderer() = default;

bool UiRenderer::Init(const std::string& fontPath, std::string* why) {
    Impl& m = *impl_;
    m.program = BuildGlProgram(kUiVs, kUiFs, why);
    if (!m.program) return false;
    for (auto [loc, name] : {std::pair{&m.uRect, "uRect"}, {&m.uCanvas, "uCanvas"}, {&m.uUv, "uUv"}, {&m.uColor, "uColor"},
                             {&m.uMode, "uMode"}, {&m.uFillMethod, "uFillMethod"}, {&m.uFill, "uFill"}, {&m.uTex, "uTex"}})
        *loc = glGetUniformLocation(m.program, name);
    const float square[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof square, square, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);

    m.fontPath = fontPath;
    if (TTF_Init() != 0) {
        *why = std::string("text is off: ") + TTF_GetError();
        return true;
    }
    m.fontsOk = true;
    if (TTF_Font* probe = TTF_OpenFont(fontPath.c_str(), 16)) {
        m.fonts[16] = probe;
    } else {
        *why = "text is off: cannot read the font " + fontPath;
        TTF_Quit();
        m.fontsOk = false;
    }
    return true;
}

void UiRenderer::Begin(int width, int height, const CanvasScaling& scaling) {
    Impl& m = *impl_;
    ++m.frame;
    m.drawCalls = 0;
    m.scaling = scaling;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m.program);
    glUniform2f(m.uCanvas, scaling.size.x, scaling.size.y);
    glUniform1i(m.uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m.vao);
}

void UiRenderer::End() {
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    impl_->Evict();
}

void UiRenderer::FillRect(const Rect& r, Color c) { impl_->Quad(r, c, 0); }
void UiRenderer::FillCircle(const Rect& r, Color c) { impl_->Quad(r, c, 3); }
void UiRenderer::DrawText(const std::string& text, const Rect& r, int fontSize, Color c, int alignment) {
    impl_->Text(text, r, fontSize, c, alignment);
}

void UiRenderer::DrawNodes(const std::vector<UiNode>& nodes, const SceneObject* pressed) {
    Impl& m = *impl_;
    const Color plate{0.93f, 0.93f, 0.93f, 1};   // a button without its own picture still shows where it is
    for (const UiNode& n : nodes) {
        const SceneObject& o = *n.object;
        if (n.alpha <= 0.001f) continue;
        const Button* button = o.GetComponent<Button>();
        Color tint = Color::White();
        if (button && button->Enabled()) {
            tint = !button->interactable ? button->disabledColor : pressed == &o ? button->pressedColor : button->normalColor;
        }
        const HoldButton* hold = o.GetComponent<HoldButton>();
        if (hold && hold->Enabled() && hold->held) tint = {0.78f, 0.78f, 0.78f, 1};

        bool drewPlate = false;
        if (const Image* img = o.GetComponent<Image>(); img && img->Enabled()) {
            bool filled = img->type == 3;
            m.Quad(n.rect, Tint(img->color, tint, n.alpha), 0, filled ? std::clamp(img->fillMethod, 0, 4) : -1,
                   mathf::Clamp01(img->fillAmount));
            drewPlate = true;
        }
        if (const RawImage* raw = o.GetComponent<RawImage>(); raw && raw->Enabled()) {
            m.Picture(*raw, n.rect, n.alpha * tint.a);
            drewPlate = true;
        }
        if (!drewPlate && ((button && button->Enabled()) || (hold && hold->Enabled())))
            m.Quad(n.rect, Tint(plate, tint, n.alpha), 0);
        if (const Slider* s = o.GetComponent<Slider>(); s && s->Enabled()) {
            Rect track{n.rect.x, n.rect.y + n.rect.height * 0.3f, n.rect.width, n.rect.height * 0.4f};
            m.Quad(track, {0.15f, 0.15f, 0.15f, 0.6f * n.alpha}, 0);
            m.Quad(track, {0.30f, 0.75f, 0.35f, n.alpha}, 0, 0, s->NormalizedValue());
        }
        if (const Joystick* j = o.GetComponent<Joystick>(); j && j->Enabled()) {
            float d = std::min(n.rect.width, n.rect.height);
            Rect base{n.rect.x + (n.rect.width - d) / 2, n.rect.y + (n.rect.height - d) / 2, d, d};
            m.Quad(base, {1, 1, 1, 0.25f * n.alpha}, 3);
            float k = d * 0.45f;
            Vec2 c{base.x + d / 2 + j->value.x * d / 2, base.y + d / 2 + j->value.y * d / 2};
            m.Quad({c.x - k / 2, c.y - k / 2, k, k}, {1, 1, 1, (j->held ? 0.85f : 0.6f) * n.alpha}, 3);
        }
        if (const Text* t = o.GetComponent<Text>(); t && t->Enabled())
            m.Text(t->text, n.rect, t->fontSize, Tint(t->color, Color::White(), n.alpha), t->alignment);
    }
}

int UiRenderer::DrawCalls() const { return impl_->drawCalls; }

}  // namespace bd
