#include "platform/backend/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <vector>

#include "platform/backend/DrawList.h"
#include "platform/backend/GlProgram.h"
#include "platform/backend/Meshes.h"
#include "platform/backend/StaticScenery.h"
#include "platform/backend/ViewMath.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/VehicleController.h"

namespace bd {

SkyGradient SkyFor(const std::string& skybox) {
    if (skybox == "Evening") return {{0.30f, 0.32f, 0.58f}, {0.98f, 0.66f, 0.45f}, {0.35f, 0.30f, 0.30f}};
    if (skybox == "Night") return {{0.02f, 0.03f, 0.10f}, {0.10f, 0.14f, 0.28f}, {0.05f, 0.05f, 0.08f}};
    if (skybox == "Overcast") return {{0.62f, 0.66f, 0.70f}, {0.82f, 0.84f, 0.86f}, {0.45f, 0.45f, 0.45f}};
    SkyGradient day{{0.25f, 0.52f, 0.90f}, {0.78f, 0.89f, 0.98f}, {0.42f, 0.45f, 0.40f}};
    if (auto c = MaterialColor(skybox); c && skybox != "Day") {
        day.zenith = *c;
        day.horizon = Lerp(*c, Color::White(), 0.6f);
    }
    return day;
}

FogRange FogFor(float cameraFar) {
    // What is around the mother keeps its colours; across the town things fade into the haze.
    float end = std::clamp(cameraFar, 60.0f, 300.0f);
    return {std::min(20.0f, end * 0.5f), end};
}

namespace {

// Lighting is worked out per vertex: the shapes are flat-faced or finely divided, and a software
// rasteriser pays for every instruction of the fragment shader, once per pixel.
const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;     // per vertex in merged scenery, per instance otherwise
layout(location = 3) in vec4 aModel0;    // rows of the instance's 3 x 4 model matrix
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec3 aNormal0;   // rows of its normals' matrix
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
uniform mat4 uViewProj;
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
// Lamps (point lights): a room's own light, reaching every face in its range (most those turned to
// it) with a gentle fall-off, so that an interior at night reads even where a face's corners are far.
const int kMaxLamps = 8;
uniform int uLampCount;
uniform vec3 uLampPos[kMaxLamps];
uniform vec3 uLampColor[kMaxLamps];
uniform float uLampRange[kMaxLamps];
out vec4 vColor;
out float vDepth;
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 world = vec3(dot(aModel0, p), dot(aModel1, p), dot(aModel2, p));
    vec3 n = normalize(vec3(dot(aNormal0, aNormal), dot(aNormal1, aNormal), dot(aNormal2, aNormal)));
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5) * 0.55;
    vec3 lamps = vec3(0.0);
    for (int i = 0; i < uLampCount; ++i) {
        vec3 to = uLampPos[i] - world;
        float d = length(to);
        float fall = clamp(1.0 - d / uLampRange[i], 0.0, 1.0);
        lamps += uLampColor[i] * (0.5 + 0.5 * max(dot(n, to / max(d, 1e-4)), 0.0)) * fall;
    }
    vColor = vec4(aColor.rgb * (ambient + diffuse * uLightColor * 0.75 + lamps), aColor.a);
    gl_Position = uViewProj * vec4(world, 1.0);
    vDepth = gl_Position.w;
}
)";

// Still scenery is lit once on the CPU, when it is merged or the lights change (SceneryLight below
// is this shader's lighting, term for term): per frame its vertices only cost the projection, and
// on a software renderer vertices are shaded on one thread.
const char* kSceneryVs = R"(
layout(location = 0) in vec3 aPos;      // world space
layout(location = 2) in vec4 aColor;    // lit
uniform mat4 uViewProj;
out vec4 vColor;
out float vDepth;
void main() {
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vDepth = gl_Position.w;
}
)";

const char* kLitFs = R"(
in vec4 vColor;
in float vDepth;
uniform vec3 uFogColor;
uniform vec3 uFog;          // start, 1 / (end - start), strength
out vec4 fragColor;
void main() {
    float f = clamp((vDepth - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
    fragColor = vec4(mix(vColor.rgb, uFogColor, f), vColor.a);
}
)";

// Drawn after the opaque shapes at the far plane, so only the pixels nothing covers are shaded; the
// gradient is worked out at the corners of a screen grid and blended across it.
// The UI's opaque rects, in clip space, at the near plane: depth only.
const char* kCoverVs = R"(
layout(location = 0) in vec2 aPos;
void main() {
    gl_Position = vec4(aPos, -1.0, 1.0);
}
)";

const char* kCoverFs = R"(
void main() {}
)";

const char* kSkyVs = R"(
layout(location = 0) in vec2 aPos;
uniform mat3 uCamRot;       // camera to world (left-handed world, Z forward)
uniform vec2 uTanHalf;      // tan of half the field of view across and up
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec3 vColor;
void main() {
    float h = normalize(uCamRot * vec3(aPos * uTanHalf, 1.0)).y;
    vColor = h >= 0.0 ? mix(uHorizon, uZenith, pow(h, 0.6)) : mix(uHorizon, uGround, min(1.0, -h * 4.0));
    gl_Position = vec4(aPos, 0.999999, 1.0);   // just inside the far plane, behind everything drawn
}
)";

const char* kSkyFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

constexpr int kSkyGrid = 24;   // cells across and up the screen
float SkyGridAt(int i) { return -1.0f + 2.0f * static_cast<float>(i) / kSkyGrid; }   // in NDC

// A soft dark ellipse on the ground: darkest in the middle, nothing at the rim.
const char* kShadowVs = R"(
layout(location = 0) in vec2 aCorner;    // -1..1
layout(location = 1) in vec3 aCentre;    // per shadow: on the ground under its caster
layout(location = 2) in vec4 aAxes;      // its half axes on the ground: x, z of the first, x, z of the second
uniform mat4 uViewProj;
out vec2 vLocal;
out float vDepth;
void main() {
    vLocal = aCorner;
    vec3 world = aCentre + vec3(aAxes.x, 0.0, aAxes.y) * aCorner.x + vec3(aAxes.z, 0.0, aAxes.w) * aCorner.y;
    gl_Position = uViewProj * vec4(world, 1.0);
    vDepth = gl_Position.w;
}
)";

const char* kShadowFs = R"(
in vec2 vLocal;
in float vDepth;
uniform vec3 uFog;
uniform float uStrength;
out vec4 fragColor;
void main() {
    float d = dot(vLocal, vLocal);
    if (d >= 1.0) discard;
    float fade = 1.0 - clamp((vDepth - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
    float k = 1.0 - d;
    fragColor = vec4(0.0, 0.0, 0.0, uStrength * k * k * fade);
}
)";

constexpr int kInstanceFloats = 25;   // colour 4, model rows 12, normal rows 9
constexpr size_t kKinds = 5;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0, instances = 0;
    GLsizei count = 0;
    std::vector<float> data;          // this frame's opaque instances
};

struct Transparent {
    MeshKind kind;
    float depth;
    std::array<float, kInstanceFloats> instance;
};

void PackInstance(const ObjectBasis& b, Color c, float* out) {
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
    std::copy(b.model, b.model + 12, out + 4);
    std::copy(b.normal, b.normal + 9, out + 16);
}

// Points the instance attributes (2..8) of the bound vertex array at `offset` bytes into `vbo`.
void PointInstances(DrawList& out, GLuint vbo, size_t offset) {
    const int stride = kInstanceFloats * sizeof(float);
    auto at = [&](int floats) { return offset + static_cast<size_t>(floats) * sizeof(float); };
    out.AttribPointer(vbo, 2, 4, stride, at(0));
    for (unsigned i = 0; i < 3; ++i) out.AttribPointer(vbo, 3 + i, 4, stride, at(4 + 4 * static_cast<int>(i)));
    for (unsigned i = 0; i < 3; ++i) out.AttribPointer(vbo, 6 + i, 3, stride, at(16 + 3 * static_cast<int>(i)));
}

// The same at start-up, straight to GL.
void PointInstancesNow(GLuint vbo) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    auto at = [&](int floats) { return reinterpret_cast<void*>(static_cast<size_t>(floats) * sizeof(float)); };
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(0));
    for (int i = 0; i < 3; ++i) glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, at(4 + 4 * i));
    for (int i = 0; i < 3; ++i) glVertexAttribPointer(6 + i, 3, GL_FLOAT, GL_FALSE, stride, at(16 + 3 * i));
}

// The objects that get a shadow: people, vehicles and movable props, by what moves them (a body
// that only scripts move, a door say, is not a prop). A caster below another caster (a cart the
// mother pushes) is part of the other's shadow.
bool CastsShadow(const SceneObject& o) {
    const RigidBody* body = o.GetComponent<RigidBody>();
    return o.GetComponent<CharacterController>() || o.GetComponent<NavMeshAgent>() || o.GetComponent<VehicleController>() ||
           (body && !body->isKinematic);
}

constexpr size_t kMaxLamps = 8;

// What lights a frame: the sun, the sky's ambient and the lamps nearest the camera.
struct Lighting {
    Vec3 lightDir;
    Color lightColor, sky, ground;
    struct Lamp {
        Vec3 pos;
        Color color;
        float range;
    };
    std::vector<Lamp> lamps;

    // The lamps whose light reaches a box.
    std::vector<const Lamp*> Reaching(Vec3 min, Vec3 max) const {
        std::vector<const Lamp*> out;
        for (const Lamp& l : lamps) {
            Vec3 nearest{std::clamp(l.pos.x, min.x, max.x), std::clamp(l.pos.y, min.y, max.y), std::clamp(l.pos.z, min.z, max.z)};
            if ((nearest - l.pos).Magnitude() < l.range) out.push_back(&l);
        }
        return out;
    }
    // Everything the lit colour of a cell reached by `reaching` depends on, in an order that does
    // not change as the camera moves, to tell when it must be lit again.
    std::vector<float> Key(const std::vector<const Lamp*>& reaching) const {
        std::vector<std::array<float, 7>> each;
        for (const Lamp* l : reaching) each.push_back({l->pos.x, l->pos.y, l->pos.z, l->color.r, l->color.g, l->color.b, l->range});
        std::sort(each.begin(), each.end());
        std::vector<float> k{lightDir.x, lightDir.y, lightDir.z, lightColor.r, lightColor.g, lightColor.b, sky.r, sky.g, sky.b,
                             ground.r, ground.g, ground.b};
        for (const auto& e : each) k.insert(k.end(), e.begin(), e.end());
        return k;
    }
};

// The lit vertex shader's colour for a world-space point with a unit normal.
Color SceneryLight(const Lighting& L, const std::vector<const Lighting::Lamp*>& lamps, Vec3 p, Vec3 n, Color c) {
    float diffuse = std::max(Dot(n, L.lightDir * -1.0f), 0.0f);
    float t = n.y * 0.5f + 0.5f;
    Vec3 light{(L.ground.r + (L.sky.r - L.ground.r) * t) * 0.55f + diffuse * L.lightColor.r * 0.75f,
               (L.ground.g + (L.sky.g - L.ground.g) * t) * 0.55f + diffuse * L.lightColor.g * 0.75f,
               (L.ground.b + (L.sky.b - L.ground.b) * t) * 0.55f + diffuse * L.lightColor.b * 0.75f};
    for (const Lighting::Lamp* l : lamps) {
        Vec3 to = l->pos - p;
        float d = to.Magnitude();
        float fall = std::clamp(1.0f - d / l->range, 0.0f, 1.0f);
        float k = (0.5f + 0.5f * std::max(Dot(n, to / std::max(d, 1e-4f)), 0.0f)) * fall;
        light = light + Vec3{l->color.r, l->color.g, l->color.b} * k;
    }
    return {c.r * light.x, c.g * light.y, c.b * light.z, c.a};
}

struct LitVertex {
    Vec3 position;
    Color color;
};

}  // namespace

struct SceneRenderer::Impl {
    SceneLook look;
    GLuint lit = 0, sky = 0, shadow = 0, still = 0;
    GLint tViewProj = -1, tFogColor = -1, tFog = -1;
    std::map<std::pair<int, int>, std::vector<float>> litKeys;   // the light each cell was last lit in
    std::vector<float> frameLight;   // all the light of the last frame, as Lighting::Key has it
    std::vector<LitVertex> litData;
    GLint uViewProj = -1, uLightDir = -1, uLightColor = -1, uSkyColor = -1, uGroundColor = -1, uFogColor = -1, uFog = -1;
    GLint uLampCount = -1, uLampPos = -1, uLampColor = -1, uLampRange = -1;
    GLint uCamRot = -1, uTanHalf = -1, uZenith = -1, uHorizon = -1, uGround = -1;
    GLint sViewProj = -1, sFog = -1, sStrength = -1;
    std::array<GpuMesh, kKinds> meshes;
    GLuint skyVao = 0, skyVbo = 0, transparentVbo = 0;
    GLuint cover = 0, coverVao = 0, coverVbo = 0;
    std::vector<float> coverData;
    GLuint shadowVao = 0, shadowQuad = 0, shadowVbo = 0;
    StaticScenery scenery;
    std::vector<const Renderer*> moving;
    std::vector<Transparent> transparent;
    std::vector<float> transparentData, shadowData, skyCells;
    std::vector<std::pair<const SceneObject*, int>> wheeled;   // wheels found under each object
    int drawn = 0, shadows = 0;
    DrawList* out = nullptr;   // the frame being written, during Draw

    ~Impl() {
        for (auto& m : meshes)
            glDeleteBuffers(1, &m.vbo), glDeleteBuffers(1, &m.ibo), glDeleteBuffers(1, &m.instances), glDeleteVertexArrays(1, &m.vao);
        for (auto& [key, c] : scenery.Cells())
            for (auto* g : {&c.full, &c.mid, &c.far}) glDeleteBuffers(1, &g->vbo), glDeleteBuffers(1, &g->ibo), glDeleteVertexArrays(1, &g->vao);
        GLuint buffers[] = {skyVbo, transparentVbo, shadowQuad, shadowVbo, coverVbo};
        glDeleteBuffers(5, buffers);
        glDeleteVertexArrays(1, &skyVao);
        glDeleteVertexArrays(1, &coverVao);
        glDeleteProgram(cover);
        glDeleteVertexArrays(1, &shadowVao);
        glDeleteProgram(lit);
        glDeleteProgram(sky);
        glDeleteProgram(shadow);
        glDeleteProgram(still);
    }

    // Lights a cell's vertices with the sun, the sky and the lamps `reaching` it, and uploads them.
    void Upload(StaticScenery::Mesh& c, const Lighting& L, const std::vector<const Lighting::Lamp*>& reaching) {
        if (!c.vao) {
            glGenVertexArrays(1, &c.vao);
            glGenBuffers(1, &c.vbo);
            glGenBuffers(1, &c.ibo);
            glBindVertexArray(c.vao);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, c.ibo);
            glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, position)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(LitVertex), reinterpret_cast<void*>(offsetof(LitVertex, color)));
        }
        litData.clear();
        litData.reserve(c.vertices.size());
        for (const BatchVertex& v : c.vertices) litData.push_back({v.position, SceneryLight(L, reaching, v.position, v.normal, v.color)});
        glBindVertexArray(c.vao);
        glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(litData.size() * sizeof(LitVertex)), litData.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(c.indices.size() * sizeof(uint32_t)), c.indices.data(), GL_STATIC_DRAW);
        c.revision = DrawList::NewRevision();
    }

    // Merged scenery, nearest cells first so that the depth test spares the pixels behind them;
    // farther cells in less detail.
    void DrawScenery(const Frustum& frustum, Vec3 camPos, const Lighting& L) {
        struct Visible {
            StaticScenery::Mesh* mesh;
            float distance;
        };
        std::vector<Visible> visible;
        const float far2 = StaticScenery::kFarDistance * StaticScenery::kFarDistance;
        const float mid2 = StaticScenery::kMidDistance * StaticScenery::kMidDistance;
        // While no light changed at all (most frames) only rebuilt cells need a look.
        std::vector<const Lighting::Lamp*> all;
        for (const Lighting::Lamp& l : L.lamps) all.push_back(&l);
        std::vector<float> light = L.Key(all);
        bool sameLight = light == frameLight;
        frameLight = std::move(light);
        for (auto& [key, c] : scenery.Cells()) {
            // A cell is lit again when its pieces or the light on it changed (a lamp switched, the
            // sun set): a lamp that moves costs the cells around it, not the town.
            if (c.changed || !sameLight) {
                std::vector<const Lighting::Lamp*> reaching = L.Reaching(c.min, c.max);
                std::vector<float> cellLight = L.Key(reaching);
                if (c.changed || cellLight != litKeys[key]) {
                    Upload(c.full, L, reaching), Upload(c.mid, L, reaching), Upload(c.far, L, reaching);
                    c.changed = false;
                    litKeys[key] = std::move(cellLight);
                }
            }
            if (c.full.indices.empty() || !frustum.BoxVisible(c.min, c.max)) continue;
            // The nearest point of the cell's bounds decides.
            Vec3 nearest{std::clamp(camPos.x, c.min.x, c.max.x), std::clamp(camPos.y, c.min.y, c.max.y), std::clamp(camPos.z, c.min.z, c.max.z)};
            float d = (nearest - camPos).SqrMagnitude();
            // Ground and other pieces larger than a cell last: most of what they span is already covered.
            if (key == StaticScenery::kLargeCell) d = 1e30f;
            StaticScenery::Mesh* mesh = d > far2 && d < 1e30f ? &c.far : d > mid2 && d < 1e30f ? &c.mid : &c.full;
            visible.push_back({mesh, d});
        }
        std::sort(visible.begin(), visible.end(), [](const Visible& a, const Visible& b) { return a.distance < b.distance; });
        for (const Visible& v : visible) {
            out->BindVertexArray(v.mesh->vao, v.mesh->revision);
            out->DrawElements(GL_TRIANGLES, static_cast<int>(v.mesh->indices.size()), GL_UNSIGNED_INT, 0);
        }
    }

    // Everything that is not merged: culled, then one instanced call per mesh shape.
    void DrawMoving(const Frustum& frustum, Vec3 camPos, Vec3 camFwd) {
        for (auto& m : meshes) m.data.clear();
        transparent.clear();
        for (const Renderer* r : moving) {
            MeshKind kind = DrawnKind(*r);
            const SceneObject& o = r->Object();
            ObjectBasis b = BasisOf(o);
            Vec3 h = MeshHalfExtent(kind), s = o.LossyScale();
            float radius = Vec3{h.x * s.x, h.y * s.y, h.z * s.z}.Magnitude();
            Vec3 centre{b.model[3], b.model[7], b.model[11]};
            if (!frustum.SphereVisible(centre, radius)) continue;
            ++drawn;
            Color c = r->DrawColor();
            if (c.a < 0.999f) {
                Transparent t{kind, Dot(centre - camPos, camFwd), {}};
                PackInstance(b, c, t.instance.data());
                transparent.push_back(t);
                continue;
            }
            auto& data = meshes[static_cast<size_t>(kind)].data;
            data.resize(data.size() + kInstanceFloats);
            PackInstance(b, c, data.data() + data.size() - kInstanceFloats);
        }
        for (auto& m : meshes) {
            if (m.data.empty()) continue;
            out->BindVertexArray(m.vao);
            out->ArrayData(m.instances, m.data.data(), m.data.size() * sizeof(float));
            PointInstances(*out, m.instances, 0);
            out->DrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, 0, static_cast<int>(m.data.size() / kInstanceFloats));
        }
    }

    // See-through shapes last, furthest first, without writing depth.
    void DrawTransparent() {
        if (transparent.empty()) return;
        std::sort(transparent.begin(), transparent.end(), [](const Transparent& a, const Transparent& b) { return a.depth > b.depth; });
        transparentData.clear();
        for (const Transparent& t : transparent) transparentData.insert(transparentData.end(), t.instance.begin(), t.instance.end());
        out->ArrayData(transparentVbo, transparentData.data(), transparentData.size() * sizeof(float));
        out->Enable(GL_BLEND);
        out->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        out->DepthMask(false);
        // Neighbours in depth order that share a shape go in one call.
        for (size_t i = 0; i < transparent.size();) {
            size_t j = i + 1;
            while (j < transparent.size() && transparent[j].kind == transparent[i].kind) ++j;
            GpuMesh& m = meshes[static_cast<size_t>(transparent[i].kind)];
            out->BindVertexArray(m.vao);
            PointInstances(*out, transparentVbo, i * kInstanceFloats * sizeof(float));
            out->DrawElementsInstanced(GL_TRIANGLES, m.count, GL_UNSIGNED_SHORT, 0, static_cast<int>(j - i));
            i = j;
        }
        out->DepthMask(true);
        out->Disable(GL_BLEND);
    }

    void DrawSky(const SceneObject& co, float tanHalf, float aspect, const SkyGradient& sky) {
        out->UseProgram(this->sky);
        Quat r = co.Rotation();
        Vec3 cx = r * Vec3::Right(), cy = r * Vec3::Up(), cz = r * Vec3::Forward();
        float camRot[9] = {cx.x, cx.y, cx.z, cy.x, cy.y, cy.z, cz.x, cz.y, cz.z};
        out->UniformMatrix3fv(uCamRot, camRot);
        out->Uniform2f(uTanHalf, tanHalf * aspect, tanHalf);
        out->Uniform3f(uZenith, sky.zenith.r, sky.zenith.g, sky.zenith.b);
        out->Uniform3f(uHorizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
        out->Uniform3f(uGround, sky.ground.r, sky.ground.g, sky.ground.b);
        out->DepthFunc(GL_LEQUAL);
        out->DepthMask(false);
        out->Disable(GL_CULL_FACE);   // the screen's grid faces the other way than the meshes
        // Well below the horizon the sky is its flat ground colour, which the frame was cleared to:
        // only the cells with a corner above that are drawn (the shader's height, worked out here).
        float tx = tanHalf * aspect, ty = tanHalf;
        auto height = [&](float x, float y) {
            Vec3 d = cx * (x * tx) + cy * (y * ty) + cz;
            return d.y / d.Magnitude();
        };
        float h[kSkyGrid + 1][kSkyGrid + 1];
        for (int y = 0; y <= kSkyGrid; ++y)
            for (int x = 0; x <= kSkyGrid; ++x) h[y][x] = height(SkyGridAt(x), SkyGridAt(y));
        skyCells.clear();
        for (int y = 0; y < kSkyGrid; ++y)
            for (int x = 0; x < kSkyGrid; ++x) {
                if (std::max({h[y][x], h[y][x + 1], h[y + 1][x], h[y + 1][x + 1]}) < -0.26f) continue;
                float x0 = SkyGridAt(x), x1 = SkyGridAt(x + 1), y0 = SkyGridAt(y), y1 = SkyGridAt(y + 1);
                skyCells.insert(skyCells.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
            }
        out->BindVertexArray(skyVao);
        out->ArrayData(skyVbo, skyCells.data(), skyCells.size() * sizeof(float));
        if (!skyCells.empty()) out->DrawArrays(GL_TRIANGLES, 0, static_cast<int>(skyCells.size() / 2));
        out->Enable(GL_CULL_FACE);
        out->DepthMask(true);
        out->DepthFunc(GL_LESS);
    }

    // One ellipse per caster, sized by what it draws in its own frame, on the lowest point of it.
    void CollectShadows(World& world, const Frustum& frustum) {
        shadowData.clear();
        std::vector<const SceneObject*> casters;
        auto addObject = [&](const SceneObject& o) {
            for (const SceneObject* p = o.Parent(); p; p = p->Parent())
                if (CastsShadow(*p)) return;
            if (std::find(casters.begin(), casters.end(), &o) == casters.end()) casters.push_back(&o);
        };
        auto add = [&](const Component* c) { addObject(c->Object()); };
        for (auto* c : world.FindObjectsOfType<CharacterController>()) add(c);
        for (auto* c : world.FindObjectsOfType<NavMeshAgent>()) add(c);
        for (auto* c : world.FindObjectsOfType<VehicleController>()) add(c);
        for (auto* c : world.FindObjectsOfType<RigidBody>())
            if (!c->isKinematic) add(c);
        // Whatever stands on wheels is a vehicle, parked or not: two or more wheels (cylinders lying
        // on their side) under one object.
        wheeled.clear();
        for (MeshRenderer* r : world.FindObjectsOfType<MeshRenderer>()) {
            const SceneObject& o = r->Object();
            if (!r->Enabled() || r->Kind() != MeshKind::Cylinder || !o.Parent()) continue;
            if (std::fabs((o.Rotation() * Vec3::Up()).y) > 0.3f) continue;
            const SceneObject* p = o.Parent();
            auto it = std::find_if(wheeled.begin(), wheeled.end(), [&](const auto& w) { return w.first == p; });
            if (it == wheeled.end()) wheeled.push_back({p, 1});
            else if (++it->second == 2) addObject(*p);
        }
        for (const SceneObject* o : casters) {
            Quat inv = o->Rotation().Inverse();
            Vec3 origin = o->Position();
            Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
            std::vector<const SceneObject*> stack{o};
            while (!stack.empty()) {
                const SceneObject* n = stack.back();
                stack.pop_back();
                if (!n->ActiveInHierarchy()) continue;
                for (const SceneObject* k : n->Children()) stack.push_back(k);
                auto* r = n->GetComponent<Renderer>();
                if (!r || !r->Enabled()) continue;
                ObjectBasis b = BasisOf(*n);
                Vec3 h = MeshHalfExtent(DrawnKind(*r));
                for (int i = 0; i < 8; ++i) {
                    Vec3 corner{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
                    Vec3 l = inv * (b.Transform(corner) - origin);
                    lo = {std::min(lo.x, l.x), std::min(lo.y, l.y), std::min(lo.z, l.z)};
                    hi = {std::max(hi.x, l.x), std::max(hi.y, l.y), std::max(hi.z, l.z)};
                }
            }
            if (lo.x > hi.x) continue;   // nothing drawn, nothing to shade
            // A little wider than the caster, and never a sliver.
            float ax = std::max(0.35f, (hi.x - lo.x) * 0.75f), az = std::max(0.35f, (hi.z - lo.z) * 0.75f);
            Vec3 centre = origin + o->Rotation() * Vec3{(lo.x + hi.x) / 2, lo.y, (lo.z + hi.z) / 2} + Vec3{0, 0.02f, 0};
            if (!frustum.SphereVisible(centre, std::max(ax, az))) continue;
            Vec3 right = o->Rotation() * Vec3::Right(), fwd = o->Rotation() * Vec3::Forward();
            Vec2 r2 = Vec2{right.x, right.z}, f2 = Vec2{fwd.x, fwd.z};
            // Seen from above, a tilted caster's axes shrink; keep them at full length on the ground.
            float rl = std::max(1e-3f, std::sqrt(r2.x * r2.x + r2.y * r2.y)), fl = std::max(1e-3f, std::sqrt(f2.x * f2.x + f2.y * f2.y));
            float d[7] = {centre.x, centre.y, centre.z, r2.x / rl * ax, r2.y / rl * ax, f2.x / fl * az, f2.y / fl * az};
            shadowData.insert(shadowData.end(), d, d + 7);
        }
    }

    void DrawShadows(const Mat4& viewProj, const float fog[3]) {
        shadows = static_cast<int>(shadowData.size() / 7);
        if (!shadows) return;
        out->UseProgram(shadow);
        out->UniformMatrix4fv(sViewProj, viewProj.data());
        out->Uniform3f(sFog, fog[0], fog[1], fog[2]);
        out->Uniform1f(sStrength, 0.5f);
        out->BindVertexArray(shadowVao);
        out->ArrayData(shadowVbo, shadowData.data(), shadowData.size() * sizeof(float));
        out->Enable(GL_BLEND);
        out->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        out->DepthMask(false);
        out->Disable(GL_CULL_FACE);
        out->Enable(GL_POLYGON_OFFSET_FILL);
        out->PolygonOffset(-1, -4);   // on the ground, never under it
        out->DrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, shadows);
        out->Disable(GL_POLYGON_OFFSET_FILL);
        out->Enable(GL_CULL_FACE);
        out->DepthMask(true);
        out->Disable(GL_BLEND);
    }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
void SceneRenderer::SetLook(SceneLook look) { impl_->look = look; }
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init(std::string* why) {
    Impl& m = *impl_;
    m.lit = BuildGlProgram(kLitVs, kLitFs, why);
    m.sky = BuildGlProgram(kSkyVs, kSkyFs, why);
    m.shadow = BuildGlProgram(kShadowVs, kShadowFs, why);
    m.still = BuildGlProgram(kSceneryVs, kLitFs, why);
    m.cover = BuildGlProgram(kCoverVs, kCoverFs, why);
    if (!m.lit || !m.sky || !m.shadow || !m.still || !m.cover) return false;
    m.tViewProj = glGetUniformLocation(m.still, "uViewProj");
    m.tFogColor = glGetUniformLocation(m.still, "uFogColor");
    m.tFog = glGetUniformLocation(m.still, "uFog");
    for (auto [loc, name] : {std::pair{&m.uViewProj, "uViewProj"}, {&m.uLightDir, "uLightDir"}, {&m.uLightColor, "uLightColor"},
                             {&m.uSkyColor, "uSkyColor"}, {&m.uGroundColor, "uGroundColor"}, {&m.uFogColor, "uFogColor"}, {&m.uFog, "uFog"}})
        *loc = glGetUniformLocation(m.lit, name);
    m.uLampCount = glGetUniformLocation(m.lit, "uLampCount");
    m.uLampPos = glGetUniformLocation(m.lit, "uLampPos");
    m.uLampColor = glGetUniformLocation(m.lit, "uLampColor");
    m.uLampRange = glGetUniformLocation(m.lit, "uLampRange");
    for (auto [loc, name] : {std::pair{&m.uCamRot, "uCamRot"}, {&m.uTanHalf, "uTanHalf"}, {&m.uZenith, "uZenith"},
                             {&m.uHorizon, "uHorizon"}, {&m.uGround, "uGround"}})
        *loc = glGetUniformLocation(m.sky, name);
    m.sViewProj = glGetUniformLocation(m.shadow, "uViewProj");
    m.sFog = glGetUniformLocation(m.shadow, "uFog");
    m.sStrength = glGetUniformLocation(m.shadow, "uStrength");

    for (MeshKind k : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Plane}) {
        IndexedMesh mesh = BuildIndexedMesh(k);
        const std::vector<MeshVertex>& v = mesh.vertices;
        std::vector<uint16_t> indices(mesh.indices.begin(), mesh.indices.end());
        GpuMesh& g = m.meshes[static_cast<size_t>(k)];
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
        glGenBuffers(1, &g.instances);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        for (GLuint a = 2; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        PointInstancesNow(g.instances);
        g.count = static_cast<GLsizei>(indices.size());
    }
    glGenBuffers(1, &m.transparentVbo);

    glGenVertexArrays(1, &m.skyVao);
    glGenBuffers(1, &m.skyVbo);
    glBindVertexArray(m.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.skyVbo);   // filled each frame with the cells that show sky
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    glGenVertexArrays(1, &m.coverVao);
    glGenBuffers(1, &m.coverVbo);
    glBindVertexArray(m.coverVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.coverVbo);   // filled each frame with the UI's opaque rects
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &m.shadowVao);
    glGenBuffers(1, &m.shadowQuad);
    glGenBuffers(1, &m.shadowVbo);
    glBindVertexArray(m.shadowVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.shadowQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, m.shadowVbo);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
    return true;
}

int SceneRenderer::Draw(World& world, int width, int height, DrawList& out, const std::vector<PixelRect>& covered) {
    Impl& m = *impl_;
    m.drawn = m.shadows = 0;
    m.out = &out;
    out.Viewport(0, 0, width, height);
    Camera* cam = MainCamera(world);
    if (!cam) {   // menus without a 3D scene: the UI draws over a plain backdrop
        out.ClearColor(0.1f, 0.1f, 0.12f, 1);
        out.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return 0;
    }
    const SceneObject& co = cam->Object();
    float aspect = static_cast<float>(width) / std::max(1, height);
    SkyGradient sky = SkyFor(world.Skybox());
    out.ClearColor(sky.ground.r, sky.ground.g, sky.ground.b, 1);   // the sky's flat part, below the horizon
    out.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Where the UI will paint over opaquely, the depth buffer is set to the near plane: every
    // fragment of the scene, the sky and the shadows there fails the depth test and is never
    // shaded, which on a software renderer is most of a frame's cost.
    // All rects go in one depth-only draw: a scissored clear per rect costs more on a software
    // renderer than the shading it saves.
    if (!covered.empty()) {
        m.coverData.clear();
        float kx = 2.0f / static_cast<float>(std::max(1, width)), ky = 2.0f / static_cast<float>(std::max(1, height));
        for (const PixelRect& r : covered) {
            float x0 = r.x * kx - 1, y0 = r.y * ky - 1, x1 = (r.x + r.width) * kx - 1, y1 = (r.y + r.height) * ky - 1;
            m.coverData.insert(m.coverData.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
        }
        out.UseProgram(m.cover);
        out.Enable(GL_DEPTH_TEST);
        out.DepthFunc(GL_ALWAYS);
        out.Disable(GL_CULL_FACE);
        out.Disable(GL_BLEND);
        out.ColorMask(false, false, false, false);
        out.BindVertexArray(m.coverVao);
        out.ArrayData(m.coverVbo, m.coverData.data(), m.coverData.size() * sizeof(float));
        out.DrawArrays(GL_TRIANGLES, 0, static_cast<int>(m.coverData.size() / 2));
        out.ColorMask(true, true, true, true);
    }

    // The first enabled directional light; a scene without one gets a soft sun from above.
    Vec3 lightDir = Quat::Euler(50, -30, 0) * Vec3::Forward();
    Color lightColor{0.8f, 0.8f, 0.8f};
    for (Light* l : world.FindObjectsOfType<Light>())
        if (l->Enabled() && l->type == 0) {
            lightDir = l->Object().Forward();
            lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity};
            break;
        }

    Mat4 viewProj = ViewProjection(*cam, aspect);
    Frustum frustum(viewProj);
    FogRange range = FogFor(cam->far);
    float fog[3] = {range.start, 1.0f / std::max(1.0f, range.end - range.start), m.look.fog ? 1.0f : 0.0f};

    m.moving.clear();
    m.scenery.Update(world, m.moving);

    out.Enable(GL_DEPTH_TEST);
    out.DepthFunc(GL_LESS);
    out.Disable(GL_BLEND);
    // Planes are one-sided; seen from below they vanish rather than hide what is above them.
    out.Enable(GL_CULL_FACE);
    out.CullFace(GL_BACK);
    out.FrontFace(GL_CW);   // the Z mirror turns the meshes' outward-facing winding clockwise
    Lighting L{lightDir, lightColor, Lerp(sky.zenith, sky.horizon, 0.5f), sky.ground, {}};
    // The lamps nearest the camera, as many as the shader takes.
    {
        struct Near {
            Lighting::Lamp lamp;
            float distance;
        };
        std::vector<Near> lamps;
        // Lamps count for most in the dark: under a bright sun a room's light hardly shows.
        float sun = std::max({lightColor.r, lightColor.g, lightColor.b});
        float share = std::clamp(1.0f - 0.8f * sun, 0.15f, 1.0f);
        for (Light* l : world.FindObjectsOfType<Light>())
            if (l->Enabled() && l->type == 1 && l->range > 0)
                lamps.push_back({{l->Object().Position(),
                                  {l->color.r * l->intensity * share, l->color.g * l->intensity * share,
                                   l->color.b * l->intensity * share},
                                  l->range},
                                 (l->Object().Position() - co.Position()).Magnitude()});
        std::stable_sort(lamps.begin(), lamps.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
        if (lamps.size() > kMaxLamps) lamps.resize(kMaxLamps);
        for (const Near& n : lamps) L.lamps.push_back(n.lamp);
    }

    // Still scenery first, in its own lighting.
    out.UseProgram(m.still);
    out.UniformMatrix4fv(m.tViewProj, viewProj.data());
    out.Uniform3f(m.tFogColor, sky.horizon.r, sky.horizon.g, sky.horizon.b);
    out.Uniform3f(m.tFog, fog[0], fog[1], fog[2]);
    Vec3 camPos = co.Position(), camFwd = co.Forward();
    m.DrawScenery(frustum, camPos, L);

    out.UseProgram(m.lit);
    out.UniformMatrix4fv(m.uViewProj, viewProj.data());
    out.Uniform3f(m.uLightDir, lightDir.x, lightDir.y, lightDir.z);
    out.Uniform3f(m.uLightColor, lightColor.r, lightColor.g, lightColor.b);
    out.Uniform3f(m.uSkyColor, L.sky.r, L.sky.g, L.sky.b);
    out.Uniform3f(m.uGroundColor, sky.ground.r, sky.ground.g, sky.ground.b);
    out.Uniform3f(m.uFogColor, sky.horizon.r, sky.horizon.g, sky.horizon.b);
    out.Uniform3f(m.uFog, fog[0], fog[1], fog[2]);
    {
        std::vector<float> pos, color, range;
        for (const Lighting::Lamp& l : L.lamps) {
            pos.insert(pos.end(), {l.pos.x, l.pos.y, l.pos.z});
            color.insert(color.end(), {l.color.r, l.color.g, l.color.b});
            range.push_back(l.range);
        }
        out.Uniform1i(m.uLampCount, static_cast<int>(L.lamps.size()));
        if (!L.lamps.empty()) {
            out.Uniform3fv(m.uLampPos, static_cast<int>(L.lamps.size()), pos.data());
            out.Uniform3fv(m.uLampColor, static_cast<int>(L.lamps.size()), color.data());
            out.Uniform1fv(m.uLampRange, static_cast<int>(L.lamps.size()), range.data());
        }
    }
    m.DrawMoving(frustum, camPos, camFwd);
    m.DrawSky(co, std::tan(cam->fieldOfView * mathf::Deg2Rad / 2), aspect, sky);
    if (m.look.blobShadows) {
        m.CollectShadows(world, frustum);
        m.DrawShadows(viewProj, fog);
    }
    out.UseProgram(m.lit);
    m.DrawTransparent();
    out.Disable(GL_CULL_FACE);
    out.Disable(GL_DEPTH_TEST);
    out.BindVertexArray(0);
    m.out = nullptr;
    return m.drawn + static_cast<int>(m.scenery.MergedCount());
}

int SceneRenderer::ShadowsDrawn() const { return impl_->shadows; }

}  // namespace bd
