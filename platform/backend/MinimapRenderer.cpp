#include "platform/backend/MinimapRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/backend/DrawList.h"
#include "platform/backend/GlProgram.h"
#include "platform/backend/UiRenderer.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/minimap/Minimap.h"
#include "platform/minimap/MinimapMarker.h"

namespace bd {

namespace {

const char* kShapeVs = R"(
layout(location = 0) in vec2 aPos;     // canvas units
layout(location = 1) in vec4 aColor;
uniform vec2 uCanvas;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = vec4(aPos / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kShapeFs = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// The town's still picture, drawn once into a texture, shown through the map's square.
const char* kTownVs = R"(
layout(location = 0) in vec2 aPos;     // canvas units
layout(location = 1) in vec2 aUv;
uniform vec2 uCanvas;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kTownFs = R"(
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv); }
)";

struct Vertex {
    float x, y, r, g, b, a;
};

const Color kWhite{1, 1, 1, 1};
const Color kFrame{1, 1, 1, 0.7f};   // the ring round the square, also under its see-through background
constexpr float kFrameWidth = 3;
constexpr int kMaxTownTexels = 4096;   // a larger town is drawn shape by shape every frame
constexpr int kTownTexelsPerPixel = 4;
const Color kOutline{0.08f, 0.08f, 0.1f, 0.9f};
const Color kPlayer{0.15f, 0.5f, 1.0f, 1};

Vec2 Add(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
Vec2 Mul(Vec2 a, float k) { return {a.x * k, a.y * k}; }
Vec2 Rot(Vec2 v, Vec2 along) { return {v.x * along.y + v.y * along.x, v.y * along.y - v.x * along.x}; }   // local +Y to `along`

}  // namespace

// The town drawn at the map's scale, with the square's background and frame under it, as
// premultiplied colour: the map is then one textured quad per frame, scrolled to the player by its
// texture coordinates. Made again when the map, its scale or its background changes (the shapes
// are gathered once per map and never change after).
struct TownPicture {
    GLuint texture = 0;
    uint64_t revision = 0;   // of its last drawing
    RefBase map;
    size_t shapes = 0;
    float range = 0, size = 0, scale = 0;
    Color background;
    bool usable = false;   // false: too large for a texture, the map is drawn live
    Vec2 origin;           // world X/Z of the texture's lower-left corner
    float texelsPerMetre = 1, texelsPerPixel = 1;
    int width = 0, height = 0;

    bool Matches(Minimap& m, float s) const {
        return map == RefBase(&m) && shapes == m.Shapes().size() && range == m.range && size == m.size &&
               scale == s && background.r == m.background.r && background.g == m.background.g && background.b == m.background.b &&
               background.a == m.background.a;
    }
};

struct MinimapRenderer::Impl {
    GLuint program = 0, vao = 0, vbo = 0;
    GLint uCanvas = -1;
    GLuint townProgram = 0, townVao = 0, townVbo = 0;
    GLint tCanvas = -1, tTex = -1;
    bool cacheTown = true;
    TownPicture town;
    std::vector<Vertex> batch;
    DrawList* out = nullptr;   // the frame being written, during Draw
    // The edge pointer's label, drawn with the UI's texts.
    bool pointerShown = false;
    Vec2 labelAt;
    std::string label;

    ~Impl() {
        glDeleteTextures(1, &town.texture);
        glDeleteBuffers(1, &townVbo);
        glDeleteVertexArrays(1, &townVao);
        glDeleteProgram(townProgram);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }

    void Tri(Vec2 a, Vec2 b, Vec2 c, Color k) {
        for (Vec2 p : {a, b, c}) batch.push_back({p.x, p.y, k.r, k.g, k.b, k.a});
    }
    void Quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color k) { Tri(a, b, c, k), Tri(a, c, d, k); }
    void Rect(const bd::Rect& r, Color k) {
        Quad({r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}, k);
    }
    void Disc(Vec2 c, float radius, Color k, int sides = 18) {
        for (int i = 0; i < sides; ++i) {
            float a0 = 6.2831853f * i / sides, a1 = 6.2831853f * (i + 1) / sides;
            Tri(c, {c.x + radius * std::cos(a0), c.y + radius * std::sin(a0)}, {c.x + radius * std::cos(a1), c.y + radius * std::sin(a1)}, k);
        }
    }
    // The marker's icon: a diamond with a white ring, nothing else on the map looks like it.
    void MarkerIcon(Vec2 c, float r, Color k) {
        Disc(c, r * 1.25f, kWhite);
        Quad({c.x, c.y - r}, {c.x + r, c.y}, {c.x, c.y + r}, {c.x - r, c.y}, k);
    }
    // The player: an arrowhead along `heading` (a unit vector on the canvas).
    void PlayerIcon(Vec2 c, Vec2 heading, float r) {
        auto at = [&](float x, float y) { return Add(c, Rot({x * r, y * r}, heading)); };
        Tri(at(0, 1.45f), at(1.05f, -0.95f), at(0, -0.35f), kWhite);
        Tri(at(0, 1.45f), at(0, -0.35f), at(-1.05f, -0.95f), kWhite);
        Tri(at(0, 1.0f), at(0.7f, -0.6f), at(0, -0.15f), kPlayer);
        Tri(at(0, 1.0f), at(0, -0.15f), at(-0.7f, -0.6f), kPlayer);
    }
    // The car: a body with its windscreen at the front, drawn larger than life so it reads.
    void CarIcon(Vec2 c, Vec2 heading, float halfWidth, float halfLength, Color k) {
        auto at = [&](float x, float y) { return Add(c, Rot({x, y}, heading)); };
        float w = halfWidth + 1.5f, l = halfLength + 1.5f;
        Quad(at(-w, -l), at(w, -l), at(w, l), at(-w, l), kWhite);
        Quad(at(-halfWidth, -halfLength), at(halfWidth, -halfLength), at(halfWidth, halfLength), at(-halfWidth, halfLength), k);
        Quad(at(-halfWidth * 0.8f, halfLength * 0.25f), at(halfWidth * 0.8f, halfLength * 0.25f), at(halfWidth * 0.8f, halfLength * 0.6f),
             at(-halfWidth * 0.8f, halfLength * 0.6f), {0.15f, 0.2f, 0.3f, 1});
    }

    void Flush(int width, int height, const CanvasScaling& s) { FlushTo(*out, width, height, s.size); }

    // The batch onto a viewport of `width` x `height` pixels that spans `units` of its coordinates.
    void FlushTo(DrawList& to, int width, int height, Vec2 units) {
        if (batch.empty()) return;
        to.Viewport(0, 0, width, height);
        to.Disable(GL_DEPTH_TEST);
        to.Disable(GL_CULL_FACE);
        to.Enable(GL_BLEND);
        to.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        to.UseProgram(program);
        to.Uniform2f(uCanvas, units.x, units.y);
        to.BindVertexArray(vao);
        to.ArrayData(vbo, batch.data(), batch.size() * sizeof(Vertex));
        to.DrawArrays(GL_TRIANGLES, 0, static_cast<int>(batch.size()));
        to.BindVertexArray(0);
        batch.clear();
    }

    void Scissor(const bd::Rect& r, const CanvasScaling& s) {
        out->Enable(GL_SCISSOR_TEST);
        out->Scissor(static_cast<GLint>(std::floor(r.x * s.scale)), static_cast<GLint>(std::floor(r.y * s.scale)),
                  static_cast<GLsizei>(std::ceil(r.width * s.scale)), static_cast<GLsizei>(std::ceil(r.height * s.scale)));
    }

    // The town's footprints near `at`, through `place` (world X/Z to the target's units), discs at
    // least `minRadius` units across.
    template <class Place>
    void Town(Minimap& map, Vec3 at, float reach, float unitsPerMetre, float minRadius, Place place) {
        for (const MapShape& shape : map.Shapes()) {
            if (shape.round) {
                if (std::fabs(shape.centre.x - at.x) > reach + shape.radius || std::fabs(shape.centre.y - at.z) > reach + shape.radius) continue;
                Disc(place(shape.centre), std::max(minRadius, shape.radius * unitsPerMetre), shape.color, 12);
                continue;
            }
            const auto& c = shape.corners;
            float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
            float minZ = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxZ = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
            if (maxX < at.x - reach || minX > at.x + reach || maxZ < at.z - reach || minZ > at.z + reach) continue;
            Quad(place(c[0]), place(c[1]), place(c[2]), place(c[3]), shape.color);
        }
    }

    // Draws the town picture for `map` at `scale` window pixels per canvas unit, if it is not the
    // one already made. False when the town is too large for a texture.
    bool MakeTown(Minimap& map, const CanvasScaling& s, int width, int height) {
        if (town.Matches(map, s.scale)) return town.usable;
        town.map = RefBase(&map);
        town.shapes = map.Shapes().size();
        town.range = map.range, town.size = map.size, town.scale = s.scale, town.background = map.background;
        town.usable = false;
        float perMetre = map.MapRect(s.size).width / 2 / std::max(map.range, 1.0f);
        // The footprints' extent (a disc at least a canvas unit round).
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
        bool any = false;
        auto grow = [&](float x, float z, float r) {
            if (!any) minX = maxX = x, minZ = maxZ = z, any = true;
            minX = std::min(minX, x - r), maxX = std::max(maxX, x + r), minZ = std::min(minZ, z - r), maxZ = std::max(maxZ, z + r);
        };
        for (const MapShape& shape : map.Shapes()) {
            if (shape.round) grow(shape.centre.x, shape.centre.y, std::max(1.0f / perMetre, shape.radius));
            else for (Vec2 c : shape.corners) grow(c.x, c.y, 0);
        }
        // Several texels to a window pixel: the texel a pixel shows lies within a fraction of a pixel
        // of where the live drawing would sample, so walls thinner than a pixel come and go as she
        // walks just as they did. As fine as the largest texture allows; two texels of plain
        // background round the town, which the edge clamp repeats beyond it.
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        int limit = std::min<int>(kMaxTownTexels, maxSize);
        for (int fine : {kTownTexelsPerPixel, 2, 1}) {
            town.texelsPerPixel = static_cast<float>(fine);
            town.texelsPerMetre = perMetre * s.scale * fine;
            float pad = 2 / town.texelsPerMetre;
            town.origin = {minX - pad, minZ - pad};
            town.width = static_cast<int>(std::ceil((maxX - minX + 2 * pad) * town.texelsPerMetre));
            town.height = static_cast<int>(std::ceil((maxZ - minZ + 2 * pad) * town.texelsPerMetre));
            if (town.width <= limit && town.height <= limit) break;
        }
        if (town.width > limit || town.height > limit) return false;

        // Drawn off screen once, then copied into a texture of its own: sampling the one drawn into
        // made the software renderer wait for the frame's earlier work at every use.
        GLuint target = 0, fbo = 0;
        glGenTextures(1, &target);
        glBindTexture(GL_TEXTURE_2D, target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, town.width, town.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            // What the square shows where no footprint is: the background over the frame's white,
            // as premultiplied colour and the coverage left, which the shapes are blended onto.
            const Color& b = map.background;
            float a = b.a + (1 - b.a) * kFrame.a;
            auto mix = [&](float c) { return b.a * c + (1 - b.a) * kFrame.a; };   // the frame is white
            glDisable(GL_SCISSOR_TEST);
            glClearColor(mix(b.r), mix(b.g), mix(b.b), a);
            glClear(GL_COLOR_BUFFER_BIT);
            Vec2 units{static_cast<float>(town.width), static_cast<float>(town.height)};
            float tpm = town.texelsPerMetre;
            auto place = [&](Vec2 p) { return Vec2{(p.x - town.origin.x) * tpm, (p.y - town.origin.y) * tpm}; };
            Town(map, {}, 1e30f, tpm, s.scale * town.texelsPerPixel, place);
            DrawList now;   // drawn at once, into this target
            FlushTo(now, town.width, town.height, units);
            now.Run();
            if (!town.texture) glGenTextures(1, &town.texture);
            glBindTexture(GL_TEXTURE_2D, town.texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, town.width, town.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, town.width, town.height);
            // The texel a pixel's centre falls in, never a blend of two: edges stay hard.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            town.revision = DrawList::NewRevision();
        }
        batch.clear();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &target);
        glViewport(0, 0, width, height);
        town.usable = complete;
        return complete;
    }

    // The square's town from the picture, scrolled to the player by its texture coordinates.
    void DrawTown(const bd::Rect& r, Vec3 at, const CanvasScaling& s, int width, int height) {
        float k = s.scale;
        Vec2 c{(r.x + r.width / 2) * k, (r.y + r.height / 2) * k};   // the player's place, window pixels
        auto u = [&](float px) { return ((at.x - town.origin.x) * town.texelsPerMetre + (px - c.x) * town.texelsPerPixel) / town.width; };
        auto v = [&](float py) { return ((at.z - town.origin.y) * town.texelsPerMetre + (py - c.y) * town.texelsPerPixel) / town.height; };
        float u0 = u(r.x * k), u1 = u((r.x + r.width) * k), v0 = v(r.y * k), v1 = v((r.y + r.height) * k);
        float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        const float quad[] = {x0, y0, u0, v0, x1, y0, u1, v0, x1, y1, u1, v1, x0, y0, u0, v0, x1, y1, u1, v1, x0, y1, u0, v1};
        out->Viewport(0, 0, width, height);
        out->Disable(GL_DEPTH_TEST);
        out->Disable(GL_CULL_FACE);
        out->Enable(GL_BLEND);
        out->BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        out->UseProgram(townProgram);
        out->Uniform2f(tCanvas, s.size.x, s.size.y);
        out->Uniform1i(tTex, 0);
        out->BindTexture(town.texture, town.revision);
        out->BindVertexArray(townVao);
        out->ArrayData(townVbo, quad, sizeof(quad));
        out->DrawArrays(GL_TRIANGLES, 0, 6);
        out->BindVertexArray(0);
        out->BindTexture(0, 0);
    }

    void DrawMap(World& w, Minimap& map, int width, int height, const CanvasScaling& s) {
        bd::Rect r = map.MapRect(s.size);
        Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        float half = r.width / 2, perMetre = half / std::max(map.range, 1.0f);
        auto toCanvas = [&](Vec3 p) { return Add(centre, Mul(map.ToMap(p), half)); };
        auto flatToCanvas = [&](Vec2 p) { return toCanvas({p.x, 0, p.y}); };
        Vec3 at = map.player ? map.player->Position() : Vec3{};
        bool cached = cacheTown && MakeTown(map, s, width, height);
        const bd::Rect frame{r.x - kFrameWidth, r.y - kFrameWidth, r.width + 2 * kFrameWidth, r.height + 2 * kFrameWidth};
        if (cached) {
            DrawTown(r, at, s, width, height);
        } else {
            Rect(frame, kFrame);
            Rect(r, map.background);
            Flush(width, height, s);
        }

        // The town (unless the picture held it) and the car, clipped to the square.
        Scissor(r, s);
        if (!cached) Town(map, at, map.range * 1.5f, perMetre, 1, flatToCanvas);
        // The car (while she walks: while she drives the car is the player).
        if (map.car && map.car->ActiveInHierarchy()) {
            Vec3 f = map.car->Rotation() * Vec3::Forward();
            Vec2 heading{f.x, f.z};
            float len = std::hypot(heading.x, heading.y);
            heading = len > 1e-4f ? Mul(heading, 1 / len) : Vec2{0, 1};
            Color k{0.85f, 0.2f, 0.2f, 1};
            if (auto* icon = map.car->GetComponent<MinimapMarker>()) k = icon->color;
            CarIcon(toCanvas(map.car->Position()), heading, std::max(5.0f, 0.95f * perMetre), std::max(9.0f, 2.1f * perMetre), k);
        }
        Flush(width, height, s);
        out->Disable(GL_SCISSOR_TEST);

        // The frame's ring outside the square (the picture holds what lies under the square).
        if (cached) {
            Rect({frame.x, frame.y, frame.width, kFrameWidth}, kFrame);
            Rect({frame.x, r.y + r.height, frame.width, kFrameWidth}, kFrame);
            Rect({frame.x, r.y, kFrameWidth, r.height}, kFrame);
            Rect({r.x + r.width, r.y, kFrameWidth, r.height}, kFrame);
        }
        // The lit markers and the guide's target, kept inside the square at its edge.
        auto marker = [&](Vec3 p, float radius, Color k) { MarkerIcon(Add(centre, Mul(map.IconOffset(p, radius), half)), radius, k); };
        for (MinimapMarker* m : w.FindObjectsOfType<MinimapMarker>())
            if (m->Visible() && m->icon != "car" && &m->Object() != map.target.Get()) marker(m->Object().Position(), map.iconRadius * 0.75f, m->color);
        bool walking = map.player && !(map.car && map.player.Get() == map.car.Get());
        if (walking) {
            float deg = map.Heading() * 0.017453293f;
            PlayerIcon(toCanvas(map.player->Position()), {std::sin(deg), std::cos(deg)}, 8);
        }
        // The target last, so nothing covers it.
        if (map.target) marker(map.target->Position(), map.iconRadius, map.markerColor);
        Flush(width, height, s);
    }

    // Off screen, the guide's target gets a pointer at the screen's edge, along its direction.
    void DrawPointer(World& w, Minimap& map, int width, int height, const CanvasScaling& s) {
        pointerShown = false;
        Camera* cam = MainCamera(w);
        if (!cam || !map.target || !map.player || w.TimeScale() == 0) return;
        const SceneObject& co = cam->Object();
        Vec3 local = co.Rotation().Inverse() * (map.target->Position() - co.Position());
        float aspect = static_cast<float>(width) / std::max(1, height);
        float tanHalf = std::tan(cam->fieldOfView * 0.017453293f / 2);
        Vec2 d{local.x, local.y};
        if (local.z > 0.1f) {
            Vec2 ndc{local.x / (local.z * tanHalf * aspect), local.y / (local.z * tanHalf)};
            if (std::fabs(ndc.x) < 0.9f && std::fabs(ndc.y) < 0.85f) return;   // on screen: the marker shows itself
            d = {ndc.x * aspect, ndc.y};
        }
        float len = std::hypot(d.x, d.y);
        d = len > 1e-4f ? Mul(d, 1 / len) : Vec2{0, -1};
        // On an ellipse round the screen's centre, inside the HUD round the edges (top bar, hint,
        // minimap, stick, task and car buttons), along the marker's direction.
        Vec2 centre{s.size.x / 2, s.size.y / 2};
        float rx = s.size.x * 0.24f, ry = s.size.y * 0.27f;
        float t = 1 / std::sqrt((d.x * d.x) / (rx * rx) + (d.y * d.y) / (ry * ry));
        Vec2 p = Add(centre, Mul(d, t));
        Vec2 side{-d.y, d.x};
        auto tri = [&](float grow, Color k) {
            Tri(Add(p, Mul(d, 34 + grow * 1.6f)), Add(Add(p, Mul(d, -14 - grow)), Mul(side, 26 + grow * 1.6f)),
                Add(Add(p, Mul(d, -14 - grow)), Mul(side, -26 - grow * 1.6f)), k);
        };
        tri(4, kWhite);
        tri(0, map.markerColor);
        Disc(Add(p, Mul(d, -62)), 36, kOutline);
        Flush(width, height, s);
        Vec3 a = map.player->Position(), b = map.target->Position();
        float metres = std::hypot(a.x - b.x, a.z - b.z);
        pointerShown = true;
        labelAt = Add(p, Mul(d, -62));
        label = std::to_string(static_cast<int>(std::lround(metres))) + " m";
    }
};

MinimapRenderer::MinimapRenderer() : impl_(std::make_unique<Impl>()) {}
MinimapRenderer::~MinimapRenderer() = default;

bool MinimapRenderer::Init(std::string* why, bool cacheTown) {
    Impl& m = *impl_;
    m.cacheTown = cacheTown;
    m.program = BuildGlProgram(kShapeVs, kShapeFs, why);
    m.townProgram = BuildGlProgram(kTownVs, kTownFs, why);
    if (!m.program || !m.townProgram) return false;
    m.uCanvas = glGetUniformLocation(m.program, "uCanvas");
    m.tCanvas = glGetUniformLocation(m.townProgram, "uCanvas");
    m.tTex = glGetUniformLocation(m.townProgram, "uTex");
    glGenVertexArrays(1, &m.townVao);
    glGenBuffers(1, &m.townVbo);
    glBindVertexArray(m.townVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.townVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void MinimapRenderer::Draw(World& w, int width, int height, const CanvasScaling& s, DrawList& out) {
    Impl& m = *impl_;
    m.out = &out;
    m.pointerShown = false;
    if (Minimap* map = w.FindObjectOfType<Minimap>(); map && map->Enabled() && map->Object().ActiveInHierarchy()) {
        m.DrawMap(w, *map, width, height, s);
        m.DrawPointer(w, *map, width, height, s);
        return;
    }
    // No map model: the lit markers as dots round the player.
    auto markers = w.FindObjectsOfType<MinimapMarker>();
    if (markers.empty()) return;
    SceneObject* player = w.FindWithTag("Player");
    Vec3 centre = player ? player->Position() : Vec3{};
    const float size = 200, range = 40;
    bd::Rect map{s.size.x - size - 20, s.size.y - size - 20, size, size};
    m.Rect({map.x - 3, map.y - 3, map.width + 6, map.height + 6}, {1, 1, 1, 0.5f});
    m.Rect(map, {0.12f, 0.16f, 0.12f, 0.75f});
    auto dot = [&](Vec3 p, float d, Color c) {
        Vec2 off{std::clamp((p.x - centre.x) / range, -1.0f, 1.0f), std::clamp((p.z - centre.z) / range, -1.0f, 1.0f)};
        m.Disc({map.x + size / 2 + off.x * (size / 2 - d / 2), map.y + size / 2 + off.y * (size / 2 - d / 2)}, d / 2, c);
    };
    for (MinimapMarker* mk : markers)
        if (mk->Visible()) dot(mk->Object().Position(), mk->icon == "car" ? 18.0f : 14.0f, mk->color);
    if (player) dot(centre, 16, {1, 1, 1, 1});
    m.Flush(width, height, s);
}

void MinimapRenderer::DrawLabels(UiRenderer& ui) {
    Impl& m = *impl_;
    if (!m.pointerShown) return;
    ui.DrawText(m.label, {m.labelAt.x - 40, m.labelAt.y - 20, 80, 40}, 20, {1, 1, 1, 1}, 4);
}

}  // namespace bd
