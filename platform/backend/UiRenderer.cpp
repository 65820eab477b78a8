#include "platform/backend/UiRenderer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/backend/DrawList.h"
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

// Every shape of the UI is a textured quad of one batch: flat colours sample a white patch of the
// atlas, discs a soft disc in it, texts its glyphs. The fragment shader is one multiply, which is
// what a software rasteriser and a phone's GPU like best.
const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;   // canvas units
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uCanvas;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTex, vUv);
}
)";

// Radial fills (90, 180 or 360 degrees) cut the quad by angle: a program of their own, so that the
// common one carries no trigonometry.
const char* kRadialFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform int uFillMethod;     // 2..4 radial 90/180/360
uniform float uFill;
out vec4 fragColor;
void main() {
    vec2 l = vUv;            // 0..1 across the quad
    if (uFillMethod == 2 && atan(l.x, l.y) / 1.5707963 > uFill) discard;
    if (uFillMethod == 3 && atan(l.x - 0.5, l.y) / 3.1415926 + 0.5 > uFill) discard;
    if (uFillMethod == 4) {
        float a = atan(l.x - 0.5, l.y - 0.5) / 6.2831853;
        if (a < 0.0) a += 1.0;
        if (a > uFill) discard;
    }
    fragColor = vColor;
}
)";

Color Tint(Color a, Color b, float alpha = 1) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a * alpha}; }

struct UiVertex {
    float x, y, u, v;
    Color color;
};

struct Texture {
    GLuint id = 0;
    int width = 0, height = 0;
    int64_t lastUsed = 0;
    uint64_t revision = 0;   // its upload's
};

// A patch of the atlas, in texels.
struct Patch {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Glyph {
    Patch patch;
    int offsetX = 0;   // from the pen to the patch's left edge, pixels
    int offsetTop = 0; // from the line's top to the patch's top edge, pixels
    int advance = 0;
};

constexpr int kAtlasSize = 1024;
constexpr int kDiscSize = 256;   // as fine as the largest disc drawn (the on-screen stick)

// UTF-8 to code points; a malformed byte stands for itself.
std::vector<uint32_t> CodePoints(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t cp = extra ? c & (0x3F >> extra) : c;
        bool ok = i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            auto d = static_cast<unsigned char>(s[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) cp = c, extra = 0;
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

}  // namespace

struct UiRenderer::Impl {
    GLuint program = 0, radial = 0, vao = 0, vbo = 0;
    GLint uCanvas = -1, uTex = -1, rCanvas = -1, rFillMethod = -1, rFill = -1;
    std::string fontPath;
    bool fontsOk = false;
    std::map<int, TTF_Font*> fonts;
    std::map<const void*, std::pair<std::weak_ptr<const std::vector<unsigned char>>, Texture>> pictures;
    int64_t frame = 0;
    CanvasScaling scaling;
    DrawList* out = nullptr;   // the frame being written, from Begin to End

    // The atlas: the white patch and the disc in the first row, glyphs packed in rows after them.
    GLuint atlas = 0;
    // New glyphs only ever fill free texels, so what a frame drew from the atlas stays as it was
    // until the glyph rows start over, which gives the atlas a new revision.
    uint64_t atlasRevision = 0;
    Patch white, disc;
    int shelfX = 0, shelfY = 0, shelfH = 0, firstGlyphRow = 0;
    std::map<std::pair<int, uint32_t>, Glyph> glyphs;   // by pixel size and code point

    // The batch: quads of one texture, drawn in the order they came.
    std::vector<UiVertex> batch;
    GLuint batchTexture = 0;
    uint64_t batchRevision = 0;
    GLuint picture = 0;   // the texture of the picture Quad's mode 1 draws
    uint64_t pictureRevision = 0;

    ~Impl() {
        for (auto& [k, p] : pictures) glDeleteTextures(1, &p.second.id);
        for (auto& [s, f] : fonts) TTF_CloseFont(f);
        if (fontsOk) TTF_Quit();
        glDeleteTextures(1, &atlas);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
        glDeleteProgram(radial);
    }

    void Flush() {
        if (batch.empty()) return;
        out->BindTexture(batchTexture, batchRevision);
        out->ArrayData(vbo, batch.data(), batch.size() * sizeof(UiVertex));
        out->DrawArrays(GL_TRIANGLES, 0, static_cast<int>(batch.size()));
        batch.clear();
    }

    // The batch's texture from now on.
    void Use(GLuint texture, uint64_t revision) {
        if (texture != batchTexture || revision != batchRevision) Flush(), batchTexture = texture, batchRevision = revision;
    }

    // A quad of canvas rectangle `r` showing texels u0..u1, v0..v1 (0..1) of `texture`.
    void Emit(const Rect& r, GLuint texture, uint64_t revision, float u0, float v0, float u1, float v1, Color c) {
        Use(texture, revision);
        float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        UiVertex a{x0, y0, u0, v0, c}, b{x1, y0, u1, v0, c}, d{x1, y1, u1, v1, c}, e{x0, y1, u0, v1, c};
        batch.insert(batch.end(), {a, b, d, a, d, e});
    }

    void EmitPatch(const Rect& r, const Patch& p, Color c) {
        constexpr float k = 1.0f / kAtlasSize;
        Emit(r, atlas, atlasRevision, p.x * k, p.y * k, (p.x + p.w) * k, (p.y + p.h) * k, c);
    }

    // Modes: 0 flat colour, 1 the current picture, 3 disc. Horizontal and vertical fills cut the quad
    // itself; radial fills go through their own program.
    void Quad(const Rect& r, Color c, int mode, int fillMethod = -1, float fill = 1, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1) {
        if (c.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
        Rect q = r;
        fill = mathf::Clamp01(fill);
        if (fillMethod == 0) q.width *= fill, u1 = u0 + (u1 - u0) * fill;
        if (fillMethod == 1) q.height *= fill, v1 = v0 + (v1 - v0) * fill;
        if (q.width <= 0 || q.height <= 0) return;
        if (fillMethod >= 2) return Radial(q, c, fillMethod, fill);
        if (mode == 1) return Emit(q, picture, pictureRevision, u0, v0, u1, v1, c);
        // The white patch's middle texel, or the disc's texels (its rim is soft).
        if (mode == 3) return EmitPatch(q, disc, c);
        constexpr float k = 1.0f / kAtlasSize;
        float cu = (white.x + white.w / 2.0f) * k, cv = (white.y + white.h / 2.0f) * k;
        Emit(q, atlas, atlasRevision, cu, cv, cu, cv, c);
    }

    void Radial(const Rect& r, Color c, int fillMethod, float fill) {
        Flush();
        out->UseProgram(radial);
        out->Uniform1i(rFillMethod, fillMethod);
        out->Uniform1f(rFill, fill);
        Emit(r, batchTexture, batchRevision, 0, 0, 1, 1, c);   // the quad's own 0..1 as "texels"
        Flush();
        out->UseProgram(program);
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

    // A free patch of w x h texels (one texel of gap around it), or false when the atlas is full.
    bool Allocate(int w, int h, Patch* p) {
        if (w + 2 > kAtlasSize || h + 2 > kAtlasSize) return false;
        if (shelfX + w + 2 > kAtlasSize) shelfX = 0, shelfY += shelfH, shelfH = 0;
        if (shelfY + h + 2 > kAtlasSize) return false;
        *p = {shelfX + 1, shelfY + 1, w, h};
        shelfX += w + 2;
        shelfH = std::max(shelfH, h + 2);
        return true;
    }

    // Into the frame being written (in its order among the draws), or at once outside a frame.
    void Put(const Patch& p, const unsigned char* rgba) {
        if (out) return out->TexSubImage(atlas, p.x, p.y, p.w, p.h, rgba);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, p.x, p.y, p.w, p.h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    void MakeAtlas() {
        std::vector<unsigned char> clear(static_cast<size_t>(kAtlasSize) * kAtlasSize * 4, 0);
        atlas = Upload(kAtlasSize, kAtlasSize, clear.data());
        atlasRevision = DrawList::NewRevision();
        // Glyphs land on whole pixels one texel to one pixel; the nearest texel is exact for them,
        // for the white patch, and as crisp as a cut edge for discs, at a quarter of the fetches.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        std::vector<unsigned char> px(4 * 4 * 4, 255);
        Allocate(4, 4, &white);
        Put(white, px.data());
        // A disc whose rim fades over about a pixel at the sizes the controls are drawn at.
        px.assign(static_cast<size_t>(kDiscSize) * kDiscSize * 4, 255);
        for (int y = 0; y < kDiscSize; ++y)
            for (int x = 0; x < kDiscSize; ++x) {
                float dx = x + 0.5f - kDiscSize / 2.0f, dy = y + 0.5f - kDiscSize / 2.0f;
                float edge = kDiscSize / 2.0f - std::sqrt(dx * dx + dy * dy);
                px[static_cast<size_t>(y * kDiscSize + x) * 4 + 3] = static_cast<unsigned char>(std::clamp(edge + 0.5f, 0.0f, 1.0f) * 255);
            }
        Allocate(kDiscSize, kDiscSize, &disc);
        Put(disc, px.data());
        shelfX = 0, shelfY += shelfH, shelfH = 0;
        firstGlyphRow = shelfY;
    }

    // A glyph rendered once per pixel size, then drawn from the atlas. A full atlas starts over
    // (what this frame drew from it is flushed first).
    const Glyph* GlyphFor(TTF_Font* font, int pixelSize, uint32_t cp) {
        auto key = std::make_pair(pixelSize, cp);
        if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return nullptr;
        Glyph g;
        g.advance = advance;
        g.offsetX = std::min(0, minx);
        SDL_Surface* s = cp == ' ' ? nullptr : TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
        if (s) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(s);
            if (!rgba) return nullptr;
            // Only the inked texels: the rendered glyph spans the whole line height and its
            // advance, and every texel of a quad is shaded, seen or not.
            auto alphaAt = [&](int x, int y) { return static_cast<unsigned char*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3]; };
            int x0 = rgba->w, x1 = -1, y0 = rgba->h, y1 = -1;
            for (int y = 0; y < rgba->h; ++y)
                for (int x = 0; x < rgba->w; ++x)
                    if (alphaAt(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            if (x1 < x0) {   // nothing inked
                SDL_FreeSurface(rgba);
                return &(glyphs[key] = g);
            }
            int w = x1 - x0 + 1, h = y1 - y0 + 1;
            if (!Allocate(w, h, &g.patch)) {
                Flush();
                glyphs.clear();
                ++atlasGeneration;
                atlasRevision = DrawList::NewRevision();
                shelfX = 0, shelfY = firstGlyphRow, shelfH = 0;
                if (!Allocate(w, h, &g.patch)) {
                    SDL_FreeSurface(rgba);
                    return nullptr;
                }
            }
            g.offsetX += x0;
            g.offsetTop = y0;
            std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
            for (int y = 0; y < h; ++y)
                std::memcpy(&px[static_cast<size_t>(y) * w * 4], static_cast<unsigned char*>(rgba->pixels) + (y0 + y) * rgba->pitch + x0 * 4,
                            static_cast<size_t>(w) * 4);
            Put(g.patch, px.data());
            SDL_FreeSurface(rgba);
        }
        return &(glyphs[key] = g);
    }

    struct Line {
        std::vector<uint32_t> cps;
        int width = 0;   // pixels
    };

    int Advance(TTF_Font* font, int pixelSize, uint32_t prev, uint32_t cp) {
        const Glyph* g = GlyphFor(font, pixelSize, cp);
        int kern = prev ? TTF_GetFontKerningSizeGlyphs32(font, prev, cp) : 0;
        return (g ? g->advance : 0) + kern;
    }

    // Breaks at new lines, and at spaces where a line would grow past `wrap` pixels; a word longer
    // than a line stands on a line of its own.
    std::vector<Line> Wrap(TTF_Font* font, int pixelSize, const std::vector<uint32_t>& cps, int wrap) {
        std::vector<Line> lines(1);
        auto width = [&](const std::vector<uint32_t>& v) {
            int w = 0;
            for (size_t i = 0; i < v.size(); ++i) w += Advance(font, pixelSize, i ? v[i - 1] : 0, v[i]);
            return w;
        };
        std::vector<uint32_t> word;
        auto place = [&] {
            Line& l = lines.back();
            std::vector<uint32_t> joined = l.cps;
            if (!joined.empty()) joined.push_back(' ');
            joined.insert(joined.end(), word.begin(), word.end());
            int w = width(joined);
            if (w > wrap && !l.cps.empty()) {
                lines.push_back({word, width(word)});
            } else {
                l.cps = std::move(joined);
                l.width = w;
            }
            word.clear();
        };
        for (uint32_t cp : cps) {
            if (cp == '\n') {
                place();
                lines.push_back({});
            } else if (cp == ' ') {
                place();
            } else {
                word.push_back(cp);
            }
        }
        place();
        return lines;
    }

    // A text's glyph quads, laid out once and drawn from the copy while the text, its box, size,
    // alignment and the canvas scale stay the same (its colour is set at each use).
    struct TextKey {
        std::string text;
        float x, y, w, h, scale;
        int fontSize, alignment;
        bool operator==(const TextKey& o) const {
            return x == o.x && y == o.y && w == o.w && h == o.h && scale == o.scale && fontSize == o.fontSize &&
                   alignment == o.alignment && text == o.text;
        }
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& k) const {
            size_t h = std::hash<std::string>()(k.text);
            for (float f : {k.x, k.y, k.w, k.h, k.scale}) h = h * 1000003u ^ std::hash<float>()(f);
            return h * 1000003u ^ static_cast<size_t>(k.fontSize * 16 + k.alignment);
        }
    };
    struct TextRun {
        std::vector<UiVertex> quads;
        uint64_t atlasGeneration = 0;
        int64_t lastUsed = 0;
    };
    std::unordered_map<TextKey, TextRun, TextKeyHash> texts;
    uint64_t atlasGeneration = 0;   // moves on when the glyph rows start over: runs made before are stale

    void Text(const std::string& text, const Rect& r, int fontSize, Color c, int alignment) {
        if (text.empty() || c.a <= 0.001f) return;
        TextKey key{text, r.x, r.y, r.width, r.height, scaling.scale, fontSize, alignment};
        auto it = texts.find(key);
        if (it == texts.end() || it->second.atlasGeneration != atlasGeneration) {
            TextRun run;
            // A glyph that found the atlas full started it over: what was laid out before it is gone.
            for (int attempt = 0; attempt < 2; ++attempt) {
                run.atlasGeneration = atlasGeneration;
                run.quads.clear();
                LayOut(text, r, fontSize, alignment, run.quads);
                if (run.atlasGeneration == atlasGeneration) break;
            }
            it = texts.insert_or_assign(std::move(key), std::move(run)).first;
        }
        TextRun& run = it->second;
        run.lastUsed = frame;
        if (run.quads.empty()) return;
        Use(atlas, atlasRevision);
        size_t from = batch.size();
        batch.insert(batch.end(), run.quads.begin(), run.quads.end());
        for (size_t i = from; i < batch.size(); ++i) batch[i].color = c;
    }

    void LayOut(const std::string& text, const Rect& r, int fontSize, int alignment, std::vector<UiVertex>& out) {
        int px = std::max(4, static_cast<int>(std::lround(fontSize * scaling.scale)));
        TTF_Font* font = Font(px);
        if (!font) return;
        int hAlign = std::clamp(alignment, 0, 8) % 3, vAlign = std::clamp(alignment, 0, 8) / 3;
        int wrap = std::max(1, static_cast<int>(r.width * scaling.scale));
        std::vector<Line> lines = Wrap(font, px, CodePoints(text), wrap);
        float k = scaling.scale;
        int skip = TTF_FontLineSkip(font), height = TTF_FontHeight(font);
        float blockH = static_cast<float>((static_cast<int>(lines.size()) - 1) * skip + height) / k;
        float top = vAlign == 0 ? r.y + r.height : vAlign == 1 ? r.y + (r.height + blockH) / 2 : r.y + blockH;
        // Whole pixels keep the glyphs sharp.
        float topPx = std::round(top * k);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            float w = l.width / k;
            float x = hAlign == 0 ? r.x : hAlign == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
            int penX = static_cast<int>(std::lround(x * k));
            float lineTop = topPx - static_cast<float>(i) * skip;
            for (size_t j = 0; j < l.cps.size(); ++j) {
                if (j) penX += TTF_GetFontKerningSizeGlyphs32(font, l.cps[j - 1], l.cps[j]);
                const Glyph* g = GlyphFor(font, px, l.cps[j]);
                if (!g) continue;
                if (g->patch.w > 0) {
                    float x0 = (penX + g->offsetX) / k, y0 = (lineTop - g->offsetTop - g->patch.h) / k;
                    float x1 = x0 + g->patch.w / k, y1 = y0 + g->patch.h / k;
                    constexpr float t = 1.0f / kAtlasSize;
                    // Rows of the patch run top to bottom, canvas y bottom to top.
                    float u0 = g->patch.x * t, u1 = (g->patch.x + g->patch.w) * t, v0 = (g->patch.y + g->patch.h) * t, v1 = g->patch.y * t;
                    UiVertex a{x0, y0, u0, v0, {}}, b{x1, y0, u1, v0, {}}, d{x1, y1, u1, v1, {}}, e{x0, y1, u0, v1, {}};
                    out.insert(out.end(), {a, b, d, a, d, e});
                }
                penX += g->advance;
            }
        }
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
            // Its pixels are gone (what is at this address now is another download), so no quad
            // of this frame shows the old texture.
            glDeleteTextures(1, &entry.second.id);
            entry = {pixels, Texture{Upload(img.textureWidth, img.textureHeight, pixels->data()), img.textureWidth,
                                     img.textureHeight, frame, DrawList::NewRevision()}};
            glBindTexture(GL_TEXTURE_2D, 0);
        }
        entry.second.lastUsed = frame;
        picture = entry.second.id;
        pictureRevision = entry.second.revision;
        Quad(r, c, 1, -1, 1, 0, 1, 1, 0);   // downloaded rows run top to bottom
    }

    void Evict() {
        for (auto it = texts.begin(); it != texts.end();)
            it = frame - it->second.lastUsed > 60 ? texts.erase(it) : std::next(it);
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
    m.radial = BuildGlProgram(kUiVs, kRadialFs, why);
    if (!m.program || !m.radial) return false;
    m.uCanvas = glGetUniformLocation(m.program, "uCanvas");
    m.uTex = glGetUniformLocation(m.program, "uTex");
    m.rCanvas = glGetUniformLocation(m.radial, "uCanvas");
    m.rFillMethod = glGetUniformLocation(m.radial, "uFillMethod");
    m.rFill = glGetUniformLocation(m.radial, "uFill");
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);
    m.MakeAtlas();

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

void UiRenderer::Begin(int width, int height, const CanvasScaling& scaling, DrawList& out) {
    Impl& m = *impl_;
    ++m.frame;
    m.scaling = scaling;
    m.out = &out;
    out.Viewport(0, 0, width, height);
    out.Disable(GL_DEPTH_TEST);
    out.Disable(GL_CULL_FACE);
    out.Enable(GL_BLEND);
    out.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    out.UseProgram(m.radial);
    out.Uniform2f(m.rCanvas, scaling.size.x, scaling.size.y);
    out.UseProgram(m.program);
    out.Uniform2f(m.uCanvas, scaling.size.x, scaling.size.y);
    out.Uniform1i(m.uTex, 0);
    out.BindVertexArray(m.vao);
    m.batchTexture = m.atlas;
    m.batchRevision = m.atlasRevision;
}

void UiRenderer::End() {
    Impl& m = *impl_;
    m.Flush();
    m.out->BindVertexArray(0);
    m.out->Disable(GL_BLEND);
    m.out = nullptr;
    m.Evict();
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


}  // namespace bd
