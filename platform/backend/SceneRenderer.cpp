#include "platform/backend/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/backend/GlProgram.h"
#include "platform/backend/Meshes.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Light.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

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

namespace {

// Column-major 4x4, as GL takes it.
using Mat4 = std::array<float, 16>;

Mat4 Mul(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int rr = 0; rr < 4; ++rr) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + rr] * b[c * 4 + k];
            r[c * 4 + rr] = s;
        }
    return r;
}

// The world is left-handed with Z forward; GL's eye space looks down -Z. The camera's inverse pose
// is followed by a mirror of Z, so the projection below is GL's usual one.
Mat4 ViewMatrix(const SceneObject& cam) {
    Quat inv = cam.Rotation().Inverse();
    Vec3 x = inv * Vec3::Right(), y = inv * Vec3::Up(), z = inv * Vec3::Forward();
    Vec3 t = inv * (-cam.Position());
    return {x.x, x.y, -x.z, 0, y.x, y.y, -y.z, 0, z.x, z.y, -z.z, 0, t.x, t.y, -t.z, 1};
}

Mat4 Perspective(float fovYDeg, float aspect, float n, float f) {
    float t = 1.0f / std::tan(fovYDeg * mathf::Deg2Rad / 2);
    return {t / aspect, 0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0};
}

const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uViewProj;
uniform mat4 uModel;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vNormal = uNormal * aNormal;
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    gl_Position = uViewProj * world;
}
)";

const char* kLitFs = R"(
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
// Lamps (point lights): a room's own light reaches every face in range, most those turned to it,
// so that an interior at night reads.
const int kMaxLamps = 8;
uniform int uLampCount;
uniform vec3 uLampPos[kMaxLamps];
uniform vec3 uLampColor[kMaxLamps];
uniform float uLampRange[kMaxLamps];
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDir), 0.0);
    vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5) * 0.55;
    vec3 lamps = vec3(0.0);
    for (int i = 0; i < uLampCount; ++i) {
        vec3 to = uLampPos[i] - vWorld;
        float d = length(to);
        float fall = clamp(1.0 - d / uLampRange[i], 0.0, 1.0);
        float facing = 0.35 + 0.65 * max(dot(n, to / max(d, 1e-4)), 0.0);
        lamps += uLampColor[i] * facing * fall * fall;
    }
    vec3 lit = uColor.rgb * (ambient + diffuse * uLightColor * 0.75 + lamps);
    fragColor = vec4(lit, uColor.a);
}
)";

const char* kSkyVs = R"(
layout(location = 0) in vec2 aPos;
out vec2 vNdc;
void main() {
    vNdc = aPos;
    gl_Position = vec4(aPos, 0.999, 1.0);
}
)";

const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat3 uCamRot;       // camera to world (left-handed world, Z forward)
uniform vec2 uTanHalf;      // tan of half the field of view across and up
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(uCamRot * vec3(vNdc * uTanHalf, 1.0));
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uZenith, pow(h, 0.6)) : mix(uHorizon, uGround, min(1.0, -h * 4.0));
    fragColor = vec4(c, 1.0);
}
)";

struct GpuMesh {
    GLuint vao = 0, vbo = 0;
    GLsizei count = 0;
};

struct Drawn {
    const Renderer* r;
    MeshKind kind;
    float depth;
};

}  // namespace

struct SceneRenderer::Impl {
    GLuint lit = 0, sky = 0;
    GLint uLampCount = -1, uLampPos = -1, uLampColor = -1, uLampRange = -1;
    GLint uViewProj = -1, uModel = -1, uNormal = -1, uColor = -1, uLightDir = -1, uLightColor = -1, uSkyColor = -1,
          uGroundColor = -1;
    GLint uCamRot = -1, uTanHalf = -1, uZenith = -1, uHorizon = -1, uGround = -1;
    std::array<GpuMesh, 5> meshes;
    GLuint skyVao = 0, skyVbo = 0;
    std::vector<Drawn> opaque, transparent;

    ~Impl() {
        for (auto& m : meshes) glDeleteBuffers(1, &m.vbo), glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &skyVbo);
        glDeleteVertexArrays(1, &skyVao);
        glDeleteProgram(lit);
        glDeleteProgram(sky);
    }

    void DrawOne(const Renderer& r, MeshKind kind) {
        const SceneObject& o = r.Object();
        Quat q = o.Rotation();
        Vec3 s = o.LossyScale(), p = o.Position();
        Vec3 x = q * Vec3::Right() * s.x, y = q * Vec3::Up() * s.y, z = q * Vec3::Forward() * s.z;
        Mat4 model{x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
        // Normals through the inverse transpose: rotation with the reciprocal scale (flat parts stay lit).
        auto inv = [](float v) { return std::fabs(v) < 1e-6f ? 0.0f : 1.0f / v; };
        Vec3 nx = q * Vec3::Right() * inv(s.x), ny = q * Vec3::Up() * inv(s.y), nz = q * Vec3::Forward() * inv(s.z);
        float normal[9] = {nx.x, nx.y, nx.z, ny.x, ny.y, ny.z, nz.x, nz.y, nz.z};
        Color c = r.DrawColor();
        glUniformMatrix4fv(uModel, 1, GL_FALSE, model.data());
        glUniformMatrix3fv(uNormal, 1, GL_FALSE, normal);
        glUniform4f(uColor, c.r, c.g, c.b, c.a);
        const GpuMesh& m = meshes[static_cast<size_t>(kind)];
        glBindVertexArray(m.vao);
        glDrawArrays(GL_TRIANGLES, 0, m.count);
    }
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init(std::string* why) {
    Impl& m = *impl_;
    m.lit = BuildGlProgram(kLitVs, kLitFs, why);
    m.sky = BuildGlProgram(kSkyVs, kSkyFs, why);
    if (!m.lit || !m.sky) return false;
    m.uViewProj = glGetUniformLocation(m.lit, "uViewProj");
    m.uModel = glGetUniformLocation(m.lit, "uModel");
    m.uNormal = glGetUniformLocation(m.lit, "uNormal");
    m.uColor = glGetUniformLocation(m.lit, "uColor");
    m.uLightDir = glGetUniformLocation(m.lit, "uLightDir");
    m.uLightColor = glGetUniformLocation(m.lit, "uLightColor");
    m.uSkyColor = glGetUniformLocation(m.lit, "uSkyColor");
    m.uGroundColor = glGetUniformLocation(m.lit, "uGroundColor");
    m.uLampCount = glGetUniformLocation(m.lit, "uLampCount");
    m.uLampPos = glGetUniformLocation(m.lit, "uLampPos");
    m.uLampColor = glGetUniformLocation(m.lit, "uLampColor");
    m.uLampRange = glGetUniformLocation(m.lit, "uLampRange");
    m.uCamRot = glGetUniformLocation(m.sky, "uCamRot");
    m.uTanHalf = glGetUniformLocation(m.sky, "uTanHalf");
    m.uZenith = glGetUniformLocation(m.sky, "uZenith");
    m.uHorizon = glGetUniformLocation(m.sky, "uHorizon");
    m.uGround = glGetUniformLocation(m.sky, "uGround");

    for (MeshKind k : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Plane}) {
        std::vector<MeshVertex> v = BuildMesh(k);
        GpuMesh& g = m.meshes[static_cast<size_t>(k)];
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(MeshVertex)), v.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        g.count = static_cast<GLsizei>(v.size());
    }
    const float tri[] = {-1, -1, 3, -1, -1, 3};   // one triangle over the whole screen
    glGenVertexArrays(1, &m.skyVao);
    glGenBuffers(1, &m.skyVbo);
    glBindVertexArray(m.skyVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.skyVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    return true;
}

int SceneRenderer::Draw(World& world, int width, int height) {
    Impl& m = *impl_;
    glViewport(0, 0, width, height);
    glClearColor(0.1f, 0.1f, 0.12f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Camera* cam = MainCamera(world);
    if (!cam) return 0;   // menus without a 3D scene: the UI draws over a plain backdrop
    const SceneObject& co = cam->Object();
    float aspect = static_cast<float>(width) / std::max(1, height);
    SkyGradient sky = SkyFor(world.Skybox());

    // The sky, behind everything.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(m.sky);
    Quat r = co.Rotation();
    Vec3 cx = r * Vec3::Right(), cy = r * Vec3::Up(), cz = r * Vec3::Forward();
    float camRot[9] = {cx.x, cx.y, cx.z, cy.x, cy.y, cy.z, cz.x, cz.y, cz.z};
    glUniformMatrix3fv(m.uCamRot, 1, GL_FALSE, camRot);
    float tanHalf = std::tan(cam->fieldOfView * mathf::Deg2Rad / 2);
    glUniform2f(m.uTanHalf, tanHalf * aspect, tanHalf);
    glUniform3f(m.uZenith, sky.zenith.r, sky.zenith.g, sky.zenith.b);
    glUniform3f(m.uHorizon, sky.horizon.r, sky.horizon.g, sky.horizon.b);
    glUniform3f(m.uGround, sky.ground.r, sky.ground.g, sky.ground.b);
    glBindVertexArray(m.skyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    // The first enabled directional light; a scene without one gets a soft sun from above.
    Vec3 lightDir = Quat::Euler(50, -30, 0) * Vec3::Forward();
    Color lightColor{0.8f, 0.8f, 0.8f};
    for (Light* l : world.FindObjectsOfType<Light>())
        if (l->Enabled() && l->type == 0) {
            lightDir = l->Object().Forward();
            lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity};
            break;
        }

    Mat4 viewProj = Mul(Perspective(cam->fieldOfView, aspect, std::max(0.01f, cam->near), cam->far), ViewMatrix(co));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);   // the Z mirror turns the meshes' outward-facing winding clockwise
    glUseProgram(m.lit);
    glUniformMatrix4fv(m.uViewProj, 1, GL_FALSE, viewProj.data());
    glUniform3f(m.uLightDir, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(m.uLightColor, lightColor.r, lightColor.g, lightColor.b);
    glUniform3f(m.uSkyColor, sky.zenith.r * 0.5f + sky.horizon.r * 0.5f, sky.zenith.g * 0.5f + sky.horizon.g * 0.5f,
                sky.zenith.b * 0.5f + sky.horizon.b * 0.5f);
    glUniform3f(m.uGroundColor, sky.ground.r, sky.ground.g, sky.ground.b);
    // The lamps nearest the camera, as many as the shader takes.
    {
        constexpr size_t kMaxLamps = 8;
        struct Lamp {
            Vec3 pos;
            Color color;
            float range;
            float distance;
        };
        std::vector<Lamp> lamps;
        for (Light* l : world.FindObjectsOfType<Light>())
            if (l->Enabled() && l->type == 1 && l->range > 0)
                lamps.push_back({l->Object().Position(),
                                 {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity},
                                 l->range, (l->Object().Position() - co.Position()).Magnitude()});
        std::sort(lamps.begin(), lamps.end(), [](const Lamp& a, const Lamp& b) { return a.distance < b.distance; });
        if (lamps.size() > kMaxLamps) lamps.resize(kMaxLamps);
        std::vector<float> pos, color, range;
        for (const Lamp& l : lamps) {
            pos.insert(pos.end(), {l.pos.x, l.pos.y, l.pos.z});
            color.insert(color.end(), {l.color.r, l.color.g, l.color.b});
            range.push_back(l.range);
        }
        glUniform1i(m.uLampCount, static_cast<GLint>(lamps.size()));
        if (!lamps.empty()) {
            glUniform3fv(m.uLampPos, static_cast<GLsizei>(lamps.size()), pos.data());
            glUniform3fv(m.uLampColor, static_cast<GLsizei>(lamps.size()), color.data());
            glUniform1fv(m.uLampRange, static_cast<GLsizei>(lamps.size()), range.data());
        }
    }

    m.opaque.clear();
    m.transparent.clear();
    Vec3 camPos = co.Position(), camFwd = co.Forward();
    auto collect = [&](const Renderer& r, MeshKind kind) {
        if (!r.Enabled()) return;
        float depth = Dot(r.Object().Position() - camPos, camFwd);
        (r.DrawColor().a < 0.999f ? m.transparent : m.opaque).push_back({&r, kind, depth});
    };
    for (MeshRenderer* mr : world.FindObjectsOfType<MeshRenderer>()) collect(*mr, mr->Kind());
    // A skinned model is drawn as the built-in shape its mesh names (a capsule otherwise), so that
    // outfits put on it show.
    for (SkinnedMeshRenderer* sr : world.FindObjectsOfType<SkinnedMeshRenderer>())
        collect(*sr, ParseMeshKind(sr->mesh).value_or(MeshKind::Capsule));
    // Planes are one-sided; seen from below they vanish rather than hide what is above them.
    for (const Drawn& d : m.opaque) m.DrawOne(*d.r, d.kind);
    if (!m.transparent.empty()) {
        std::sort(m.transparent.begin(), m.transparent.end(), [](const Drawn& a, const Drawn& b) { return a.depth > b.depth; });
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (const Drawn& d : m.transparent) m.DrawOne(*d.r, d.kind);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    return static_cast<int>(m.opaque.size() + m.transparent.size());
}

}  // namespace bd
