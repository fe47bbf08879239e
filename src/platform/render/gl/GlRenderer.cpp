/*
 * Draws the scene with OpenGL, to the screen or into an offscreen picture: meshes, bone tubes,
 * blob shadows, transparent parts and particles first, then world labels and canvases over them.
 * Render, Capture and RenderInto lead to DrawFrame, which walks the scene once in Gather and hands
 * the lists to the passes. Meshes become instances in one shared buffer that DrawMeshes fills and
 * DrawTransparent reads later, so their order is fixed. UI code only appends vertices to ui_ and
 * runs to uiRuns_; DrawUi uploads and draws them at the end.
 */
#include "platform/render/gl/GlRenderer.h"

#include "platform/render/gl/Gl.h"
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/log/Log.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/WorldLabel.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Threading.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiEventSystem.h"

namespace tide {
namespace {

// Desktop GL 3.3 takes the same bodies as GLSL ES 3.00.
constexpr const char* kGlslHeader = TIDE_GLSL_VERSION "precision highp float;\n";

// The fog's colour at a height: with the depth gradient on, it runs from the fog colour at the
// surface to the depth colour a depth range lower.
#define FOG_COLOR \
    "vec3 FogColor(float y) {\n" \
    "    if (uDepth.z == 0.0) return uFogColor;\n" \
    "    return mix(uFogColor, uDepthColor, clamp((uDepth.x - y) / max(uDepth.y, 0.001), 0.0, 1.0));\n" \
    "}\n"

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;     // w: waves (> 0 ripples its vertices, < 0 rides the swell)
layout(location = 8) in vec4 aVertexColor;  // white unless the mesh has colours of its own (tails)
layout(location = 9) in vec4 aNormal0;      // w: how far a fin wags per unit behind its root
layout(location = 10) in vec4 aNormal1;     // w: how far a cloth's free edge flutters
layout(location = 11) in vec3 aNormal2;
uniform mat4 uViewProj;
uniform vec3 uWave;  // 2 pi / wave length, speed, time
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
// Two crossing swells: one alone reads as stripes.
float Swell(vec2 p) {
    float k = uWave.x, t = uWave.z * uWave.y;
    return 0.6 * sin(p.x * k + t) + 0.4 * sin(dot(p, vec2(0.6, 0.8)) * k * 1.37 + t * 1.21);
}
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec3 local = aPosition;
    if (aNormal0.w != 0.0) {
        float phase = dot(aModel3.xyz, vec3(1.7, 2.3, 0.9));
        local.x += aNormal0.w * sin(uWave.z * 9.0 + phase) * max(-local.z, 0.0);
    }
    vec3 localNormal = aNormal;
    if (aNormal1.w != 0.0) {
        // Hung at x = -0.5: a wave runs out to the free edge, growing as it goes; the normal leans
        // with the slope, so the folds catch the light.
        float along = local.x + 0.5;
        float s = uWave.z * 7.0 - along * 6.0 + dot(aModel3.xyz, vec3(1.3, 0.7, 2.1));
        local.z += aNormal1.w * along * sin(s);
        localNormal.x -= aNormal1.w * (sin(s) - along * 6.0 * cos(s)) * aNormal.z;
    }
    vec4 world = model * vec4(local, 1.0);
    vec3 normal = mat3(aNormal0.xyz, aNormal1.xyz, aNormal2) * localNormal;
    float waves = aEmission.w;
    if (waves > 0.0) {
        world.y += waves * Swell(world.xz);
        float e = 0.25;
        float dx = (Swell(world.xz + vec2(e, 0.0)) - Swell(world.xz - vec2(e, 0.0))) / (2.0 * e);
        float dz = (Swell(world.xz + vec2(0.0, e)) - Swell(world.xz - vec2(0.0, e))) / (2.0 * e);
        normal = vec3(-dx * waves, 1.0, -dz * waves);
    } else if (waves < 0.0) {
        // The whole mesh rides a long swell, so the pieces of one raft move together.
        world.y -= waves * sin(uWave.z * uWave.y * 0.9 + dot(aModel3.xz, vec2(0.05, 0.08)));
    }
    vWorld = world.xyz;
    vNormal = normal;
    vColor = aColor * aVertexColor;
    vEmission = aEmission.rgb;
    gl_Position = uViewProj * world;
}
)";

// With 3 bands a diffuse light of 0.4 becomes 1.2, whose fraction is below the blend zone, and is
// drawn as 1/3; 0.5 lies mid-blend and stays 0.5. Fog grows linearly with distance from the eye:
// from 10 to 50 units it is half at 30. With the depth gradient on, fog applies only at or below
// the surface height, and colours shift up to 55% toward the water's colour by one depth range
// down. Alpha passes through unchanged.
constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uEye;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform vec3 uFog;      // start, end, 1 when on
uniform vec3 uToon;     // bands (0: smooth), rim strength, rim power
uniform vec3 uRimColor;
uniform vec3 uDepth;    // surface height, depth range, 1 when on
uniform vec3 uDepthColor;
out vec4 fragColor;
)" FOG_COLOR R"(
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = normalize(uEye - vWorld);
    float diffuse = max(dot(n, uToLight), 0.0);
    if (uToon.x > 0.0) {
        // Soft steps: flat areas of light with a narrow blend between them.
        float b = diffuse * uToon.x;
        diffuse = (floor(b) + smoothstep(0.4, 0.6, fract(b))) / uToon.x;
    }
    float specular = pow(max(dot(n, normalize(uToLight + toEye)), 0.0), 32.0) * 0.2;
    vec3 c = vColor.rgb * (uAmbient + uLightColor * diffuse) + uLightColor * specular + vEmission;
    c += uRimColor * uToon.y * pow(1.0 - max(dot(n, toEye), 0.0), uToon.z);
    float below = uDepth.z * clamp((uDepth.x - vWorld.y) / max(uDepth.y, 0.001), 0.0, 1.0);
    vec3 fogColor = FogColor(vWorld.y);
    // Under water things take on the water's colour with depth, so the deep reads darker.
    c = mix(c, fogColor, below * 0.55);
    float f = uFog.z * clamp((length(uEye - vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    if (uDepth.z > 0.0 && vWorld.y > uDepth.x) f = 0.0;
    fragColor = vec4(mix(c, fogColor, f), vColor.a);
}
)";

// Corners run from -1 to 1 and are scaled by half the size, so a dot of size 2 spans 2 units.
// uRight and uUp decide the plane: the camera's axes turn dots to the viewer, the world's x and z
// lay shadows flat.
constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec3 world = aCenterSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * (0.5 * aCenterSize.w);
    vCorner = aCorner;
    vColor = aColor;
    vWorld = world;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

// A soft disc with a brighter rim and a glint: reads as a bubble, and as a spark when small.
constexpr const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec3 uFog;
uniform vec3 uDepth;
uniform vec3 uDepthColor;
uniform float uShadow;  // 1: a soft dark disc on the ground, alpha from the dot's colour
out vec4 fragColor;
)" FOG_COLOR R"(
void main() {
    float d = length(vCorner);
    if (d > 1.0) discard;
    if (uShadow > 0.5) {
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - d * d) * (1.0 - d * d));
        return;
    }
    float alpha = smoothstep(1.0, 0.85, d) * (0.55 + 0.45 * smoothstep(0.5, 0.95, d));
    float glint = smoothstep(0.3, 0.0, length(vCorner - vec2(-0.35, 0.35)));
    vec3 c = mix(vColor.rgb, vec3(1.0), glint * 0.8);
    float f = uFog.z * clamp((length(uEye - vWorld) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    if (uDepth.z > 0.0 && vWorld.y > uDepth.x) f = 0.0;
    fragColor = vec4(mix(c, FogColor(vWorld.y), f), vColor.a * max(alpha, glint));
}
)";

// Takes positions in screen pixels with y down and maps them to clip space: on a 1080-wide screen
// x = 540 lands at 0, and y = 0 at the top edge, +1. aUv changes meaning with the shape mode: an
// offset from the centre or a texture coordinate.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Shape: half width, half height, corner radius (pixels), and 0 for a rectangle (uv is the offset
// from its centre), 1 for a glyph (uv in the atlas), 2 for a ring (a rectangle's outline band), 3
// for a sprite (uv in the picture, stored with its colour premultiplied by alpha), 4 for a coin (a
// disc with a darker rim, a raised face and a glint) or 5 for a fish (body, tail and eye).
constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uAtlas;
uniform sampler2D uSprite;
out vec4 fragColor;
float Ellipse(vec2 p, vec2 r) { return (length(p / r) - 1.0) * min(r.x, r.y); }
void main() {
    if (vShape.w > 2.5 && vShape.w < 3.5) {
        // Filtered premultiplied, so transparent texels bleed no colour into the edges.
        vec4 t = texture(uSprite, vUv);
        fragColor = vec4(vColor.rgb * t.rgb / max(t.a, 0.0001), vColor.a * t.a);
        return;
    }
    float alpha;
    vec3 rgb = vColor.rgb;
    if (vShape.w > 3.5) {
        float size = min(vShape.x, vShape.y);
        vec2 p = vUv / size;  // -1..1 across the smaller side
        float d;
        if (vShape.w < 4.5) {
            float r = length(p);
            d = (r - 1.0) * size;
            rgb *= r > 0.78 ? 0.72 : (r > 0.68 ? 1.12 : 1.0);
            rgb = mix(rgb, vec3(1.0), smoothstep(0.35, 0.0, length(p - vec2(-0.3, -0.35))) * 0.6);
        } else {
            // Facing right: an oval body, a forked tail on the left, an eye near the nose.
            float body = Ellipse(p - vec2(0.15, 0.0), vec2(0.68, 0.46));
            vec2 t = p - vec2(-0.62, 0.0);
            float tail = max(abs(t.y) - (0.15 + 0.55 * max(-t.x, 0.0) / 0.35), max(t.x - 0.05, -t.x - 0.35));
            d = min(body, tail) * size;
            rgb *= 1.0 - 0.25 * clamp(-p.y / 0.3, 0.0, 1.0);  // a darker back (screen y runs down)
            float eye = length(p - vec2(0.5, -0.1)) - 0.09;
            rgb = mix(rgb, vec3(0.05, 0.07, 0.12), clamp(0.5 - eye * size, 0.0, 1.0));
        }
        alpha = clamp(0.5 - d, 0.0, 1.0);
    } else if (vShape.w < 0.5 || vShape.w > 1.5) {
        vec2 q = abs(vUv) - vShape.xy + vShape.z;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
        // A ring keeps only a band inside the edge, a tenth of the smaller side wide.
        if (vShape.w > 1.5) d = abs(d + 0.05 * min(vShape.x, vShape.y) * 2.0) - 0.05 * min(vShape.x, vShape.y) * 2.0;
        alpha = clamp(0.5 - d, 0.0, 1.0);
    } else {
        alpha = texture(uAtlas, vUv).r;
    }
    fragColor = vec4(rgb, vColor.a * alpha);
}
)";

// The header goes in as a separate first string because #version must come before anything else in
// a shader. Returns 0 on failure, which GL never uses as a shader's name, so callers can test it
// as a flag.
unsigned Compile(GLenum type, const char* body, const char* what) {
    const GLuint s = glCreateShader(type);
    const char* sources[2] = {kGlslHeader, body};
    glShaderSource(s, 2, sources, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error("renderer: the {} shader does not compile: {}", what, log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Both stages are compiled before either is checked, so one start logs the errors of both. Returns
// a program the caller must delete, or 0.
unsigned Link(const char* vertex, const char* fragment, const char* what) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, what);
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment, what);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);  // the stage that did compile is not kept either
        if (fs) glDeleteShader(fs);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error("renderer: the {} shaders do not link: {}", what, log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Attributes that advance once per instance, matching the layout locations in kMeshVertex.
// Location 8, the vertex colour, is left out: tubes feed it per vertex and other meshes use one
// constant value. BindInstances points each of these at the instance buffer.
constexpr GLuint kInstanceAttributes[] = {2, 3, 4, 5, 6, 7, 9, 10, 11};

const void* Offset(std::size_t bytes) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes)); }

glm::vec3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }

// The camera's projection, with unusable values replaced as its frustum replaces them.
glm::mat4 Projection(const Camera& c, float fov, float aspect, float shift) {
    // Each test is written so that NaN fails it too. The near plane is settled before the far one,
    // which depends on it: near 0.3 with far 0.1 gives a far plane of 1000.3.
    float nearClip = c.nearClipPlane, farClip = c.farClipPlane, size = c.orthographicSize;
    if (!(fov > 0 && fov < 180)) fov = 60;
    if (!(nearClip > 0) || !std::isfinite(nearClip)) nearClip = 0.3f;
    if (!(farClip > nearClip) || !std::isfinite(farClip)) farClip = nearClip + 1000;
    if (!(size > 0) || !std::isfinite(size)) size = 5;
    if (c.orthographic) return glm::ortho(-size * aspect, size * aspect, -size, size, nearClip, farClip);
    if (shift == 0 || !std::isfinite(shift)) return glm::perspective(glm::radians(fov), aspect, nearClip, farClip);
    // An off-centre frustum of the same height: at 60 degrees ty is 0.577, and a shift of 0.1
    // gives edges of -0.477 and 0.677 times the near distance. What lies straight ahead then sits
    // a little below the middle of the picture.
    const float ty = std::tan(glm::radians(fov) * 0.5f), tx = ty * aspect;
    return glm::frustum(-tx * nearClip, tx * nearClip, (shift - ty) * nearClip, (shift + ty) * nearClip, nearClip, farClip);
}

}  // namespace

// Needs a current GL context, since it creates programs, vertex arrays and buffers at once. It
// also registers itself with the RenderSystem, which the destructor undoes.
GlRenderer::GlRenderer(Engine& engine) : EngineSystem(SystemPlace::Renderer), engine_(engine) {
    engine_.System<RenderSystem>().SetCameraRenderer(this);
    meshProgram_ = Link(kMeshVertex, kMeshFragment, "mesh");
    uiProgram_ = Link(kUiVertex, kUiFragment, "UI");
    particleProgram_ = Link(kParticleVertex, kParticleFragment, "particle");
    // One failed program turns off all drawing: DrawFrame returns before its first GL call and
    // RenderInto reports the failure.
    ok_ = meshProgram_ && uiProgram_ && particleProgram_;

    // One quad, drawn once per particle.
    const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuad_);
    glGenBuffers(1, &particleVbo_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER now, so the quad must be
    // bound for this call and the per-dot buffer for the two below.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Dot), Offset(offsetof(Dot, centerSize)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Dot), Offset(offsetof(Dot, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    glGenBuffers(1, &instanceVbo_);
    for (int p = 0; p < static_cast<int>(Primitive::Count); ++p) {
        const MeshData data = MakePrimitive(static_cast<Primitive>(p));
        GpuMesh& m = meshes_[static_cast<std::size_t>(p)];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                     data.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
        // The index buffer binding is stored in the vertex array, so it has to be made while m.vao
        // is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                     data.indices.data(), GL_STATIC_DRAW);
        m.indexCount = static_cast<int>(data.indices.size());
        // Only switched on here. Where they read from changes with each run of instances, so
        // BindInstances sets the pointers before each draw.
        for (GLuint a : kInstanceAttributes) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }

    glGenVertexArrays(1, &tubeVao_);
    glGenBuffers(1, &tubeVbo_);
    glGenBuffers(1, &tubeColorVbo_);
    glGenBuffers(1, &tubeIbo_);
    glBindVertexArray(tubeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, tubeVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ARRAY_BUFFER, tubeColorVbo_);
    // Colours come from a second buffer running parallel to the vertices, so BuildTubes must push
    // one colour for each vertex it adds.
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, tubeIbo_);
    for (GLuint a : kInstanceAttributes) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }

    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(UiVertex, halfW)));
    glBindVertexArray(0);

    // The fonts bake on a thread of their own while the scene loads; the first text waits for them.
    const auto launch = kDefaultThreading == Threading::Background ? std::launch::async : std::launch::deferred;
    // The task captures nothing and makes no GL calls, since the context is current on the
    // constructing thread; the texture upload is left to Font(). A deferred launch runs the bake
    // inside the first get() instead.
    fontBaking_ = std::async(launch, [] {
        FontBake bake;
        bake.ok = bake.atlas.Load(std::string(TIDE_FONT_DIR) + "/DejaVuSans.ttf",
                                  std::string(TIDE_FONT_DIR) + "/DejaVuSans-Bold.ttf", bake.error);
        return bake;
    });
}

// The first call waits for the bake, uploads the atlas as a texture and keeps the result; get()
// empties the future, so later calls return font_ straight away. Must run on the GL thread. After
// a failed bake the error is logged once and font_ stays unloaded, which callers test with
// loaded() before drawing text.
FontAtlas& GlRenderer::Font() {
    if (!fontBaking_.valid()) return font_;
    FontBake bake = fontBaking_.get();
    if (!bake.ok) {
        Log::Error("renderer: {}; labels will not be drawn", bake.error);
        return font_;
    }
    font_ = std::move(bake.atlas);
    glGenTextures(1, &fontTexture_);
    Font();  // its texture, once baked
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_.atlas().data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return font_;
}

// Clears the RenderSystem's pointer only if it still names this renderer, so one set later is left
// alone; the system itself may already be gone. The GL context must still be current for the
// deletes.
GlRenderer::~GlRenderer() {
    if (RenderSystem* rs = engine_.FindSystem<RenderSystem>(); rs && rs->cameraRenderer() == this)
        rs->SetCameraRenderer(nullptr);
    for (GpuMesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &tubeVao_);
    glDeleteBuffers(1, &tubeVbo_);
    glDeleteBuffers(1, &tubeColorVbo_);
    glDeleteBuffers(1, &tubeIbo_);
    glDeleteVertexArrays(1, &particleVao_);
    glDeleteBuffers(1, &particleQuad_);
    glDeleteBuffers(1, &particleVbo_);
    if (particleProgram_) glDeleteProgram(particleProgram_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    for (const SpriteGpu& t : spriteTextures_) glDeleteTextures(1, &t.texture);
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &fboColor_);
        glDeleteRenderbuffers(1, &fboDepth_);
    }
    if (meshProgram_) glDeleteProgram(meshProgram_);
    if (uiProgram_) glDeleteProgram(uiProgram_);
}

void GlRenderer::Render() {
    const float dt = engine_.time().unscaledDeltaTime;
    // A running average: nine tenths of the old value plus a tenth of the new, where dt * 100 is a
    // tenth of the milliseconds. From 20 ms, one frame of 30 ms gives 18 + 3 = 21. The first frame
    // is taken whole.
    frameMs_ = frameMs_ == 0 ? dt * 1000 : frameMs_ * 0.9f + dt * 100;
    const RenderSystem& rs = engine_.System<RenderSystem>();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawFrame(rs.screenWidth(), rs.screenHeight(), rs.screenAspect(), true);
}

RgbaImage GlRenderer::Capture() {
    const RenderSystem& rs = engine_.System<RenderSystem>();
    return Capture(rs.screenWidth(), rs.screenHeight());
}

// Draws one frame into the offscreen framebuffer and reads it back with the top row first. An
// empty picture, without pixels, means failure; RenderInto relies on that. The default framebuffer
// is bound again on the way out.
RgbaImage GlRenderer::Capture(int w, int h) {
    RgbaImage image;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        Log::Error("renderer: cannot make a picture of {} x {} pixels", w, h);
        return image;
    }
    const RenderSystem& rs = engine_.System<RenderSystem>();
    // Culling applies only to a picture of the screen's own size taken from the view camera. Other
    // pictures draw each active renderer, whatever isVisible says.
    const bool screen = w == rs.screenWidth() && h == rs.screenHeight() && !capturing_;
    if (!fbo_ || fboWidth_ != w || fboHeight_ != h) {
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenRenderbuffers(1, &fboColor_);
            glGenRenderbuffers(1, &fboDepth_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, fboColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth_);
        fboWidth_ = w;
        fboHeight_ = h;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("renderer: cannot make an offscreen picture of {} x {}", w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return image;
    }
    DrawFrame(w, h, static_cast<float>(w) / static_cast<float>(h), screen);
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's rows go bottom up.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from both ends toward the middle: with 5 rows, 0 with 4 and 1 with 3, while row 2
    // stays.
    for (int y = 0; y < h / 2; ++y) {
        std::uint8_t* a = image.pixels.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = image.pixels.data() + static_cast<std::size_t>(h - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
    return image;
}

GlRenderer::Pose GlRenderer::ViewPose() const {
    const RenderSystem::ViewPose v = engine_.System<RenderSystem>().viewPose();
    return {v.position, v.rotation, v.fieldOfView, v.shift};
}

// Draws one whole frame into the framebuffer already bound. The passes share members set here,
// such as viewProj_, fog_ and depth_, so those are filled before the first pass runs. `cull`
// chooses in Shown whether renderers that are not visible are left out.
void GlRenderer::DrawFrame(int width, int height, float aspect, bool cull) {
    cull_ = cull;
    // Saved before the reset: the stats panel is drawn inside the frame it would count, so it
    // shows the total of the one before.
    lastDrawCalls_ = stats_.drawCalls;
    stats_ = {};
    ++drawnFrames_;
    if (!ok_) return;
    static const RenderSettings defaults;
    const RenderSettings* found = RenderSettings::Find(engine_.scene());
    const RenderSettings& look = found ? *found : defaults;

    Gather();
    glViewport(0, 0, width, height);
    const Color bg = look.backgroundColor;
    // A camera's own target keeps the background's alpha: a clear backdrop makes a cut-out picture.
    glClearColor(bg.r, bg.g, bg.b, capturing_ ? bg.a : 1);
    // glClear obeys the depth mask, so writing must be on or the old depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    RenderSystem& rs = engine_.System<RenderSystem>();
    viewShown_ = false;
    if (const Camera* camera = capturing_ ? capturing_ : rs.viewCamera()) {
        const Transform& at = camera->transform();
        const Pose pose = capturing_ ? Pose{at.position(), glm::normalize(at.rotation()), camera->FieldOfViewAt(aspect),
                                                           camera->ShiftAt(aspect)}
                                     : ViewPose();
        const glm::vec3 eye = pose.position;
        const glm::mat4 world = glm::translate(glm::mat4(1), eye) * glm::mat4_cast(pose.rotation);
        // The camera looks along +z; GL's eye space looks along -z.
        const glm::mat4 view = glm::scale(glm::mat4(1), {1, 1, -1}) * glm::inverse(world);
        const glm::mat4 viewProj = Projection(*camera, pose.fov, aspect, pose.shift) * view;
        viewProj_ = viewProj;
        viewUp_ = pose.rotation * glm::vec3(0, 1, 0);
        viewEye_ = eye;
        viewShown_ = true;

        glUseProgram(meshProgram_);
        glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(glGetUniformLocation(meshProgram_, "uEye"), 1, glm::value_ptr(eye));
        glm::vec3 toLight = -look.lightDirection;
        // The shader wants the unit direction toward the light; a zero light direction would
        // normalize to NaN, so it falls back to light from straight above.
        toLight = glm::length(toLight) > 1e-6f ? glm::normalize(toLight) : glm::vec3(0, 1, 0);
        glUniform3fv(glGetUniformLocation(meshProgram_, "uToLight"), 1, glm::value_ptr(toLight));
        const glm::vec3 light = Rgb(look.lightColor), ambient = Rgb(look.ambientColor), fog = Rgb(look.fogColor);
        glUniform3fv(glGetUniformLocation(meshProgram_, "uLightColor"), 1, glm::value_ptr(light));
        glUniform3fv(glGetUniformLocation(meshProgram_, "uAmbient"), 1, glm::value_ptr(ambient));
        glUniform3fv(glGetUniformLocation(meshProgram_, "uFogColor"), 1, glm::value_ptr(fog));
        fogColor_ = fog;
        fog_ = {look.fogStart, look.fogEnd, look.fog ? 1.0f : 0.0f};
        glUniform3fv(glGetUniformLocation(meshProgram_, "uFog"), 1, glm::value_ptr(fog_));
        const float tau = 6.2831853f;
        // Radians per world unit: a wave length of 10 gives about 0.628. At 0.01 or less it is 0,
        // which avoids dividing by nothing; the surface then rises and falls as one flat sheet.
        const float waveK = look.waveLength > 0.01f ? tau / look.waveLength : 0;
        glUniform3f(glGetUniformLocation(meshProgram_, "uWave"), waveK, look.waveSpeed,
                    static_cast<float>(engine_.time().time));
        glUniform3f(glGetUniformLocation(meshProgram_, "uToon"), static_cast<float>(std::max(0, look.toonBands)),
                    std::max(0.0f, look.rimStrength), std::max(0.1f, look.rimPower));
        const glm::vec3 rim = Rgb(look.rimColor);
        glUniform3fv(glGetUniformLocation(meshProgram_, "uRimColor"), 1, glm::value_ptr(rim));
        depth_ = {look.surfaceHeight, look.depthRange, look.depthGradient ? 1.0f : 0.0f};
        depthColor_ = Rgb(look.depthColor);
        glUniform3fv(glGetUniformLocation(meshProgram_, "uDepth"), 1, glm::value_ptr(depth_));
        glUniform3fv(glGetUniformLocation(meshProgram_, "uDepthColor"), 1, glm::value_ptr(depthColor_));

        // Order matters from here. Opaque parts write the depth the blended passes are tested
        // against. Shadows follow on the drawn ground, then transparent parts, far to near, then
        // particles. The particle program replaces the mesh program in DrawShadows, so
        // DrawTransparent selects its own again; its uniforms are still set.
        CollectMeshes(eye);
        DrawMeshes(viewProj, eye);
        DrawShadows(viewProj);
        DrawTransparent();
        DrawParticles(viewProj, pose);
    }
    if (capturing_) return;  // a camera's target shows the world only
    CollectUi();
    if (showStats) AddStats(width);
    DrawUi(width, height);
}

// While capturing_ is set, DrawFrame takes this camera instead of the view's, keeps the
// background's alpha and leaves out the UI, and Capture turns culling off. It must be cleared
// again before the next screen frame. On failure the target keeps its old pixels.
bool GlRenderer::RenderInto(const Camera& camera, RenderTexture& target) {
    if (!ok_) {
        Log::Error("renderer: cannot draw {} into a target: the renderer did not start", camera.DebugName());
        return false;
    }
    capturing_ = &camera;
    RgbaImage image = Capture(target.width(), target.height());
    capturing_ = nullptr;
    if (image.pixels.empty()) return false;
    target.SetPixels(std::move(image));
    return true;
}

void GlRenderer::AddStats(int width) {
    const std::string text =
        fmt::format("{:.1f} ms\n{} draw calls\n{} objects", frameMs_, lastDrawCalls_, engine_.scene().objectCount());
    // In the HUD's own scale, below the counters' row (the top 230 canvas units), so it never covers them.
    const float scale = canvases_.empty() ? static_cast<float>(width) / 1080 : canvases_.front()->scale();
    const float px = std::max(10.0f, 34 * scale), top = 230 * scale, left = 40 * scale;
    AddRect(left, top, left + px * 9, top + px * 3.6f, {0, 0, 0, 0.55f}, px * 0.4f);
    AddText(text, false, px, false, {left + px * 0.3f, top + px * 0.3f, left + px * 9, top + px * 3.3f}, {0, 1},
            {1, 1, 1, 1});
}

// Fills the lists with raw pointers that are good for this frame only, as objects may come and go
// between frames. An object may hold several mesh renderers and all are taken; of the other kinds
// GetComponent gives one.
void GlRenderer::Gather() {
    meshRenderers_.clear();
    particleRenderers_.clear();
    skinRenderers_.clear();
    shadows_.clear();
    worldLabels_.clear();
    canvases_.clear();
    // One walk over the scene for every pass of the frame.
    engine_.scene().VisitAll(
        [&](SceneObject& o) {
            for (const auto& c : o.components())
                if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) meshRenderers_.push_back(r);
            if (const auto* r = o.GetComponent<ParticleRenderer>()) particleRenderers_.push_back(r);
            if (const auto* r = o.GetComponent<SkinnedMeshRenderer>()) skinRenderers_.push_back(r);
            if (const auto* b = o.GetComponent<BlobShadow>()) shadows_.push_back(b);
            if (const auto* l = o.GetComponent<WorldLabel>()) worldLabels_.push_back(l);
            // The inner return leaves the visitor for this object altogether, so this check has to
            // stay last: a component looked up after it would be missed on nested canvases.
            if (const auto* c = o.GetComponent<Canvas>(); c && c->isLive()) {
                // A canvas inside another is drawn with its tree.
                for (const Transform* p = o.transform.parent(); p; p = p->parent())
                    if (const auto* outer = p->sceneObject().GetComponent<Canvas>(); outer && outer->isLive()) return;
                canvases_.push_back(c);
            }
        },
        false);
}

bool GlRenderer::Shown(const Renderer& r) const {
    return cull_ ? r.isVisible() : r.isActiveAndEnabled();
}

// Splits each shown mesh into its parts and files every part by alpha: opaque ones into a bucket
// per primitive, so a bucket can be drawn in one call, and transparent ones into one list sorted
// far to near. Parts with a fixed colour ignore the renderer's tint; the others are multiplied by
// it.
void GlRenderer::CollectMeshes(const glm::vec3& eye) {
    for (auto& bucket : opaque_) bucket.clear();
    transparent_.clear();
    for (const MeshRenderer* r : meshRenderers_) {
        if (!Shown(*r)) continue;
        const glm::mat4& world = r->transform().localToWorldMatrix();
        const glm::vec4 tint = r->color.ToVec4();
        const glm::vec3 emission = Rgb(r->emission);
        const float waves = std::isfinite(r->waves) ? r->waves : 0;
        const float flutter = std::isfinite(r->flutter) ? r->flutter : 0;
        for (const ModelPart& part : ModelParts(r->mesh)) {
            const Instance inst = Instance::Make(world * part.local, part.fixedColor ? part.color : part.color * tint,
                                                 emission + part.glow, waves, part.wag, flutter);
            if (inst.color.a < 0.999f) {
                const glm::vec3 at{inst.model[3]};
                const glm::vec3 d = at - eye;
                transparent_.push_back(
                    {glm::dot(d, d), part.primitive, inst, static_cast<std::uint32_t>(transparent_.size())});
            } else {
                opaque_[static_cast<std::size_t>(part.primitive)].push_back(inst);
            }
        }
    }
    // std::sort may reorder equals, so parts at the same distance fall back on their collected
    // order; otherwise they could swap from frame to frame and flicker.
    std::sort(transparent_.begin(), transparent_.end(), [](const Sorted& a, const Sorted& b) {
        return a.depth != b.depth ? a.depth > b.depth : a.order < b.order;
    });
}

// Packs one instance for the mesh shader, using spare fourth components: waves beside the
// emission, wag in the first normal column and flutter in the second. Normals take the inverse
// transpose so they stay square to a stretched surface: under a scale of (2, 1, 1) a normal's x is
// halved, not doubled.
GlRenderer::Instance GlRenderer::Instance::Make(const glm::mat4& model, const glm::vec4& color,
                                                const glm::vec3& emission, float waves, float wag,
                                                float flutter) {
    Instance i{model, color, glm::vec4(emission, waves), {}};
    const glm::mat3 m(model);
    // A mesh squashed flat has no inverse; its normals then keep the plain rotation and scale.
    const glm::mat3 n = std::abs(glm::determinant(m)) > 1e-12f ? glm::transpose(glm::inverse(m)) : m;
    for (int c = 0; c < 3; ++c) i.normal[c] = glm::vec4(n[c], 0);
    i.normal[0].w = wag;
    i.normal[1].w = flutter;
    return i;
}

// Collects the particles of all shown systems into one list and draws them in one call, in
// collected order without sorting. Local particles are carried through the object's matrix, world
// ones are used as they stand; in both cases the size is taken unscaled.
void GlRenderer::DrawParticles(const glm::mat4& viewProj, const Pose& pose) {
    dots_.clear();
    for (const ParticleRenderer* r : particleRenderers_) {
        if (!Shown(*r)) continue;
        const auto* system = r->GetComponent<ParticleSystem>();
        if (!system) continue;
        const bool local = system->simulationSpace == SimulationSpace::Local;
        const glm::mat4& m = r->transform().localToWorldMatrix();
        for (const Particle& p : system->particles()) {
            const glm::vec3 at = local ? glm::vec3(m * glm::vec4(p.position, 1)) : p.position;
            dots_.push_back({glm::vec4(at, p.size), p.color.ToVec4()});
        }
    }
    if (dots_.empty()) return;
    DrawDots(dots_, viewProj, pose.rotation * glm::vec3(1, 0, 0), pose.rotation * glm::vec3(0, 1, 0), pose.position,
             false);
    stats_.particles = static_cast<int>(dots_.size());
}

// Draws each dot as a quad spanned by `right` and `up`, for particles and shadows alike. Reads the
// fog and depth members DrawFrame stored. Blending is turned on and depth writes off for the call,
// then both are put back.
void GlRenderer::DrawDots(const std::vector<Dot>& dots, const glm::mat4& viewProj, const glm::vec3& right,
                          const glm::vec3& up, const glm::vec3& eye, bool shadow) {
    // Uniforms shared with the mesh shader are set again here: each program keeps its own.
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uRight"), 1, glm::value_ptr(right));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uUp"), 1, glm::value_ptr(up));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uEye"), 1, glm::value_ptr(eye));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uFogColor"), 1, glm::value_ptr(fogColor_));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uFog"), 1, glm::value_ptr(fog_));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uDepth"), 1, glm::value_ptr(depth_));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uDepthColor"), 1, glm::value_ptr(depthColor_));
    glUniform1f(glGetUniformLocation(particleProgram_, "uShadow"), shadow ? 1.0f : 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // A shadow darkens what is there and leaves the picture's alpha alone.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, shadow ? GL_ZERO : GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Dots are still tested against depth but write none, so their see-through edges cannot hide
    // what is drawn behind them later.
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dots.size() * sizeof(Dot)), dots.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(dots.size()));
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Builds the tubes of all shown skins on the CPU, already in world space, into one mesh: a ring of
// 8 vertices per live bone, quads between rings, and a point closing each end. Four bones give 32
// ring vertices and 2 end points, with 48 side and 16 cap triangles. Dead bones are skipped, so
// the tube joins their neighbours directly. tubeColors_ must keep one entry per vertex of tube_.
void GlRenderer::BuildTubes() {
    tube_.vertices.clear();
    tube_.indices.clear();
    tubeColors_.clear();
    constexpr int kSides = 8;
    constexpr float kTau = 6.2831853f;
    for (const SkinnedMeshRenderer* skin : skinRenderers_) {
        if (!Shown(*skin)) continue;
        bonePoints_.clear();
        for (const auto& bone : skin->bones)
            if (const SceneObject* b = bone.get()) bonePoints_.push_back(b->transform.position());
        const std::size_t n = bonePoints_.size();
        if (n < 2) continue;
        const glm::vec4 color = skin->color.ToVec4();
        const auto first = static_cast<std::uint32_t>(tube_.vertices.size());
        glm::vec3 side{0};
        for (std::size_t i = 0; i < n; ++i) {
            // The direction comes from the neighbours on both sides, clamped at the ends: with 3
            // points, ring 0 uses p1 - p0, ring 1 p2 - p0 and ring 2 p2 - p1. Neighbours at the
            // same spot fall back to +z.
            const glm::vec3 along = bonePoints_[std::min(i + 1, n - 1)] - bonePoints_[i == 0 ? 0 : i - 1];
            const glm::vec3 t = glm::length(along) > 1e-6f ? glm::normalize(along) : glm::vec3(0, 0, 1);
            // Each ring turns as little as it can from the one before, so the tube does not twist.
            if (i == 0) side = std::abs(t.y) < 0.9f ? glm::cross(t, glm::vec3(0, 1, 0)) : glm::cross(t, {1, 0, 0});
            // Removes the part of the last side that lies along the new direction. From side (1,
            // 0, 0) and t (0.6, 0, 0.8) it leaves (0.64, 0, -0.48), which normalizes to (0.8, 0,
            // -0.6).
            side -= glm::dot(side, t) * t;
            side = glm::length(side) > 1e-6f ? glm::normalize(side) : glm::normalize(glm::cross(t, {1, 0, 0}));
            const glm::vec3 up = glm::cross(t, side);
            const float k = static_cast<float>(i) / static_cast<float>(n - 1);
            // Thickness runs in a straight line by ring number, not by length: from 0.12 to 0.04
            // over 5 rings, the third is 0.08.
            const float r = skin->radius + (skin->tipRadius - skin->radius) * k;
            for (int s = 0; s < kSides; ++s) {
                const float a = kTau * static_cast<float>(s) / kSides;
                const glm::vec3 dir = side * std::cos(a) + up * std::sin(a);
                tube_.Add(bonePoints_[i] + dir * r, dir);
                tubeColors_.push_back(color);
            }
        }
        for (std::uint32_t i = 0; i + 1 < n; ++i)
            for (std::uint32_t s = 0; s < kSides; ++s) {
                const std::uint32_t a = first + i * kSides + s, b = first + i * kSides + (s + 1) % kSides;
                tube_.Quad(a, b, b + kSides, a + kSides);
            }
        // Close both ends with a point just beyond them.
        for (const bool tip : {false, true}) {
            const std::size_t i = tip ? n - 1 : 0;
            const glm::vec3 out = glm::normalize(bonePoints_[i] - bonePoints_[tip ? n - 2 : 1]);
            const float r = tip ? skin->tipRadius : skin->radius;
            const std::uint32_t end = tube_.Add(bonePoints_[i] + out * r * 0.6f, out);
            tubeColors_.push_back(color);
            const auto ring = first + static_cast<std::uint32_t>(i) * kSides;
            for (std::uint32_t s = 0; s < kSides; ++s) {
                // The ring's own normals point sideways; the cap triangle must face along the tube.
                const std::uint32_t a = ring + s, b = ring + (s + 1) % kSides;
                // Going round, a ring turns the opposite way seen from the tip than from the root,
                // so one fixed order would leave one cap culled. The cross product tells which way
                // the triangle faces, and the order is swapped when it faces inward.
                const glm::vec3 face = glm::cross(tube_.vertices[b].position - tube_.vertices[a].position,
                                                  tube_.vertices[end].position - tube_.vertices[a].position);
                if (glm::dot(face, out) >= 0)
                    tube_.indices.insert(tube_.indices.end(), {a, b, end});
                else
                    tube_.indices.insert(tube_.indices.end(), {b, a, end});
            }
        }
    }
}

// Draws all tubes in one call. Their vertices are already in the world, so `identityInstance`
// names an instance with an identity matrix and white colour, which leaves positions and bone
// colours as built. BuildTubes and the upload of the instances must have run first.
void GlRenderer::DrawTubes(std::size_t identityInstance) {
    if (tube_.indices.empty()) return;
    glBindVertexArray(tubeVao_);
    glBindBuffer(GL_ARRAY_BUFFER, tubeVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tube_.vertices.size() * sizeof(MeshVertex)),
                 tube_.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, tubeColorVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tubeColors_.size() * sizeof(glm::vec4)), tubeColors_.data(),
                 GL_STREAM_DRAW);
    // Goes to tubeIbo_ through the vertex array bound above, which has kept that binding since the
    // constructor.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(tube_.indices.size() * sizeof(std::uint32_t)),
                 tube_.indices.data(), GL_STREAM_DRAW);
    BindInstances(identityInstance);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(tube_.indices.size()), GL_UNSIGNED_INT, nullptr, 1);
    ++stats_.drawCalls;
}

// Points the per-instance attributes of the bound vertex array at instance `first` in the shared
// buffer. GL 3.3 and ES 3.0 have no draw call that takes a first instance, so the start is put
// into the offsets: 10 shifts each pointer by 10 * sizeof(Instance). The matrix takes four
// locations, 2 to 5, one per column.
void GlRenderer::BindInstances(std::size_t first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t base = first * sizeof(Instance);
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              Offset(base + offsetof(Instance, model) + i * sizeof(glm::vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), Offset(base + offsetof(Instance, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), Offset(base + offsetof(Instance, emission)));
    // The first column carries the wag in its fourth value, the second the flutter.
    for (GLuint i = 0; i < 3; ++i)
        glVertexAttribPointer(9 + i, i < 2 ? 4 : 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              Offset(base + offsetof(Instance, normal) + i * sizeof(glm::vec4)));
}

void GlRenderer::DrawRun(Primitive p, std::size_t first, std::size_t count) {
    const GpuMesh& m = meshes_[static_cast<std::size_t>(p)];
    glBindVertexArray(m.vao);
    BindInstances(first);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++stats_.drawCalls;
    stats_.meshes += static_cast<int>(count);
}

// Uploads every mesh instance of the frame once, in the order opaque buckets, transparent parts,
// then one identity instance if there are tubes. With buckets of 3 and 2 and 4 transparent parts,
// these take 0-4, 5-8 and 9. Only the opaque parts and tubes are drawn here; DrawTransparent comes
// back for the rest.
void GlRenderer::DrawMeshes(const glm::mat4&, const glm::vec3&) {
    upload_.clear();
    for (const auto& bucket : opaque_) upload_.insert(upload_.end(), bucket.begin(), bucket.end());
    for (const Sorted& s : transparent_) upload_.push_back(s.instance);
    BuildTubes();
    const std::size_t identity = upload_.size();
    if (!tube_.indices.empty()) upload_.push_back(Instance::Make(glm::mat4(1), glm::vec4(1), glm::vec3(0)));
    if (upload_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload_.size() * sizeof(Instance)), upload_.data(),
                 GL_STREAM_DRAW);

    // Meshes are wound counter-clockwise seen from outside; the flip of z into GL's eye space mirrors
    // them, so their front faces reach the screen clockwise.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glVertexAttrib4f(8, 1, 1, 1, 1);  // meshes without colours of their own
    std::size_t at = 0;
    // Walks the buckets in the order they were copied, so `at` tracks where each begins. After the
    // loop it is the count of opaque instances, which is where the transparent ones start.
    for (std::size_t p = 0; p < opaque_.size(); ++p) {
        if (!opaque_[p].empty()) DrawRun(static_cast<Primitive>(p), at, opaque_[p].size());
        at += opaque_[p].size();
    }
    DrawTubes(identity);
    transparentAt_ = at;
    glBindVertexArray(0);
}

// Neighbours in the sorted list that share a primitive are drawn together; the order is never
// broken to make longer runs. Primitives A A B A take three calls. Depth writes are off, so a
// transparent part does not block one drawn after it.
void GlRenderer::DrawTransparent() {
    if (transparent_.empty()) return;
    glUseProgram(meshProgram_);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glVertexAttrib4f(8, 1, 1, 1, 1);
    for (std::size_t i = 0; i < transparent_.size();) {
        std::size_t j = i + 1;
        while (j < transparent_.size() && transparent_[j].primitive == transparent_[i].primitive) ++j;
        DrawRun(transparent_[i].primitive, transparentAt_ + i, j - i);
        i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Shadows go by isLive and strength only, not by Shown, so culling does not remove them. Size is
// the width of the quad, so a radius of 0.5 is passed as 1. The eye position goes unused: the
// shader returns from its shadow branch before fog is computed.
void GlRenderer::DrawShadows(const glm::mat4& viewProj) {
    shadowDots_.clear();
    for (const BlobShadow* b : shadows_) {
        if (!b->isLive()) continue;
        const glm::vec3 at = b->transform().position();
        const float strength = b->Strength(at.y);
        if (strength <= 0) continue;
        // Lifted a little off the ground so it does not fight the ground's depth.
        shadowDots_.push_back({glm::vec4(at.x, b->groundHeight + 0.02f, at.z, b->radius * 2),
                               glm::vec4(0.02f, 0.04f, 0.1f, strength)});
    }
    if (shadowDots_.empty()) return;
    // The dots' quads lie flat: across x and along z.
    DrawDots(shadowDots_, viewProj, {1, 0, 0}, {0, 0, 1}, glm::vec3(0), true);
    stats_.shadows = static_cast<int>(shadowDots_.size());
}

// Appends a shape as two triangles to ui_. The uv values hold each corner's offset from the centre
// in pixels, from which the fragment shader works out the distance to the edge. A box from (100,
// 50) to (300, 100) has half sizes 100 and 25. Empty or wholly transparent boxes add nothing.
void GlRenderer::AddRect(float x0, float y0, float x1, float y1, const glm::vec4& c, float radius, Shape shape) {
    const auto mode = static_cast<float>(shape);
    const float hw = (x1 - x0) * 0.5f, hh = (y1 - y0) * 0.5f;
    if (hw <= 0 || hh <= 0 || c.a <= 0) return;
    // A huge radius therefore asks for the roundest ends possible: 1e9 on a box of 200 by 50
    // becomes 25, a pill.
    radius = std::clamp(radius, 0.0f, std::min(hw, hh));
    const UiVertex v[4] = {
        {x0, y0, -hw, -hh, c.r, c.g, c.b, c.a, hw, hh, radius, mode},
        {x1, y0, hw, -hh, c.r, c.g, c.b, c.a, hw, hh, radius, mode},
        {x1, y1, hw, hh, c.r, c.g, c.b, c.a, hw, hh, radius, mode},
        {x0, y1, -hw, hh, c.r, c.g, c.b, c.a, hw, hh, radius, mode},
    };
    ui_.insert(ui_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

// Returns the lines of a text, laid out again only when the text, weight, size, wrap or width
// differs from what is kept. A new entry can move or drop others, so the reference must not be
// held across another call.
const std::vector<TextLine>& GlRenderer::LaidOut(const std::string& text, bool bold, float pixels, bool wrap,
                                                 float width) {
    for (LaidOutText& l : layouts_)
        if (l.bold == bold && l.wrap == wrap && l.pixels == pixels && l.width == width && l.text == text) {
            l.frame = drawnFrames_;
            return l.lines;
        }
    // Texts not drawn for a while make room: a counter that changes every frame would otherwise grow
    // the list without end.
    constexpr std::uint64_t kKeepFrames = 120;
    // Runs only when a new text is added. An entry last used in frame 100 goes once the count
    // passes 220.
    std::erase_if(layouts_, [&](const LaidOutText& l) { return l.frame + kKeepFrames < drawnFrames_; });
    layouts_.push_back({text, bold, wrap, pixels, width, Font().Layout(text, bold, pixels, wrap, width), drawnFrames_});
    return layouts_.back().lines;
}

// Places the lines as a block in `box` (left, top, right, bottom) and appends one quad per glyph.
// align.x shares out the spare width of each line: 120 pixels of text in a box of 200 at 0.5 start
// 40 in. The box only aligns; text larger than it is not clipped.
void GlRenderer::AddText(const std::string& text, bool bold, float pixels, bool wrap, const glm::vec4& box,
                         const glm::vec2& align, const glm::vec4& color) {
    if (!Font().loaded() || pixels < 1 || color.a <= 0) return;
    const float boxW = box.z - box.x, boxH = box.w - box.y;
    const std::vector<TextLine>& lines = LaidOut(text, bold, pixels, wrap, boxW);
    const float ascent = Font().Ascent(bold, pixels);
    // align.y is in canvas terms: 1 is the top.
    const float top = box.y + (boxH - pixels * static_cast<float>(lines.size())) * (1 - align.y);
    // Bold text (the counters) gets a dark outline so it reads over a bright sea.
    const float outline = bold ? std::max(1.0f, pixels * 0.06f) : 0;
    const int passes = outline > 0 ? 9 : 1;
    // Each of the eight outline passes at 0.85 when the text is solid; as it fades, so much less
    // that together they fade with it (one pass at a time they would stay dark and turn it grey).
    const float outlineAlpha =
        1 - std::pow(1 - std::clamp(color.a, 0.0f, 1.0f) * (1 - std::pow(0.15f, 8.0f)), 1.0f / 8);
    const glm::vec4 dark{0.05f, 0.1f, 0.18f, outlineAlpha};
    for (int pass = 0; pass < passes; ++pass) {
        const bool main = pass == passes - 1;
        const glm::vec2 shift =
            main ? glm::vec2(0)
                 : glm::vec2(static_cast<float>(pass % 3 - 1) * outline, static_cast<float>(pass / 3 - 1) * outline);
        if (!main && shift == glm::vec2(0)) continue;
        const glm::vec4 c = main ? color : dark;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            float x = box.x + (boxW - lines[i].width) * align.x + shift.x;
            const float baseline = top + pixels * static_cast<float>(i) + ascent + shift.y;
            for (char32_t ch : lines[i].text) {
                const GlyphQuad g = Font().Glyph(ch, bold, pixels);
                if (g.max.x > g.min.x) {
                    const float x0 = x + g.min.x, y0 = baseline + g.min.y, x1 = x + g.max.x, y1 = baseline + g.max.y;
                    const UiVertex v[4] = {
                        {x0, y0, g.uvMin.x, g.uvMin.y, c.r, c.g, c.b, c.a, 0, 0, 0, 1},
                        {x1, y0, g.uvMax.x, g.uvMin.y, c.r, c.g, c.b, c.a, 0, 0, 0, 1},
                        {x1, y1, g.uvMax.x, g.uvMax.y, c.r, c.g, c.b, c.a, 0, 0, 0, 1},
                        {x0, y1, g.uvMin.x, g.uvMax.y, c.r, c.g, c.b, c.a, 0, 0, 0, 1},
                    };
                    ui_.insert(ui_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
                    if (main) ++stats_.glyphs;
                }
                x += g.advance;
            }
        }
    }
}

// Appends the images and labels of one canvas tree in visiting order; later ones cover earlier
// ones, as the UI is drawn without depth. Components of one object go in their list order, so an
// image listed before a label lies behind its text. Objects without a RectTransform add nothing.
void GlRenderer::DrawUiTree(const SceneObject& root, float) {
    root.VisitTree(
        [&](SceneObject& o) {
            const auto* rt = o.GetComponent<RectTransform>();
            if (!rt) return;
            const Canvas* canvas = rt->canvas();
            // Pixels per canvas unit, and the element's own and its ancestors' scale (a punch, a pop).
            const glm::vec2 sized = rt->CanvasScale();
            const float scale = canvas ? canvas->scale() : 1.0f;
            for (const auto& c : o.components()) {
                if (const auto* image = dynamic_cast<const Image*>(c.get())) {
                    if (!image->visible()) continue;
                    const UiRect r = rt->ScreenRect();
                    // Sprites built in: "circle" and "ring" for the joystick, "coin" and "fish" for the
                    // counters' icons.
                    const std::string& sprite = image->DrawSprite();
                    const bool round = sprite == "circle" || sprite == "ring";
                    const bool icon = sprite == "coin" || sprite == "fish";
                    if (!round && !icon && !sprite.empty()) {
                        if (const unsigned texture = SpriteTexture(sprite)) {
                            AddSprite(r, image->DrawColor().ToVec4(), texture);
                            continue;
                        }
                    }
                    const float radius = round ? 1e9f : image->cornerRadius * scale * std::min(sized.x, sized.y);
                    const Shape shape = sprite == "ring"   ? Shape::Ring
                                        : sprite == "coin" ? Shape::Coin
                                        : sprite == "fish" ? Shape::Fish
                                                           : Shape::Rect;
                    AddRect(r.min.x, r.min.y, r.max.x, r.max.y, image->DrawColor().ToVec4(), radius, shape);
                } else if (const auto* label = dynamic_cast<const Label*>(c.get())) {
                    if (!label->isLive() || label->text.empty()) continue;
                    const UiRect r = rt->ScreenRect();
                    // Text follows the vertical scale: a font size of 40 at canvas scale 0.5,
                    // popped to 1.2, is drawn 24 pixels high.
                    AddText(label->text, label->bold, label->fontSize * scale * sized.y, label->wrap,
                            {r.min.x, r.min.y, r.max.x, r.max.y}, AlignmentFraction(label->alignment),
                            label->DrawColor().ToVec4());
                }
            }
        },
        false);
}

// Gives the texture of a named sprite, uploading it on first use, or 0 when there is none.
// Textures are found by the image's serial, not by name, so names that lead to the same serial
// share one and a new serial means a new upload.
unsigned GlRenderer::SpriteTexture(const std::string& name) {
    const Sprite* sprite = Sprite::Find(engine_.scene(), name);
    if (!sprite || sprite->image().pixels.empty()) {
        if (std::find(missingSprites_.begin(), missingSprites_.end(), name) == missingSprites_.end()) {
            missingSprites_.push_back(name);
            Log::Warning("renderer: no sprite '{}' among the scene's assets; the image shows its plain colour", name);
        }
        return 0;
    }
    for (SpriteGpu& t : spriteTextures_)
        if (t.serial == sprite->imageSerial()) {
            t.frame = drawnFrames_;
            return t.texture;
        }
    // Pictures no longer drawn (their scene went) make room.
    constexpr std::uint64_t kKeepFrames = 600;
    // Uploads trigger the clean-up. A texture used in this frame carries the current count and is
    // kept, so names already queued in uiRuns_ stay valid until DrawUi.
    std::erase_if(spriteTextures_, [&](const SpriteGpu& t) {
        if (t.frame + kKeepFrames >= drawnFrames_) return false;
        glDeleteTextures(1, &t.texture);
        return true;
    });
    const RgbaImage& image = sprite->image();
    // Works on a copy, leaving the sprite's own pixels as they are. Adding 127 rounds to nearest:
    // 200 at alpha 128 becomes 25727 / 255, cut to 100. The shader divides by alpha again after
    // filtering.
    std::vector<std::uint8_t> premultiplied(image.pixels);
    for (std::size_t i = 0; i + 3 < premultiplied.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            premultiplied[i + c] = static_cast<std::uint8_t>((premultiplied[i + c] * premultiplied[i + 3] + 127) / 255);
    SpriteGpu t{sprite->imageSerial(), 0, drawnFrames_};
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 premultiplied.data());
    // Icons are drawn well below their own size: mipmaps keep them smooth.
    if (sprite->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sprite->mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    spriteTextures_.push_back(t);
    return t.texture;
}

// Appends a picture as a quad, opening a new run in uiRuns_ when the texture changes. `turns` are
// quarter turns clockwise: with 1, the top left corner takes the picture's bottom left, so an
// arrow drawn pointing down points left. The 3 that ends each vertex selects the sprite branch of
// the shader.
void GlRenderer::AddSprite(const UiRect& r, const glm::vec4& c, unsigned texture, int turns) {
    if (r.max.x <= r.min.x || r.max.y <= r.min.y || c.a <= 0) return;
    // A sprite after another picture starts a run of its own: one texture is bound per draw call.
    if (uiRuns_.empty() || uiRuns_.back().texture != texture) {
        // A run that has no vertices yet is given the new texture instead of being left empty.
        if (!uiRuns_.empty() && uiRuns_.back().first == ui_.size())
            uiRuns_.back().texture = texture;
        else
            uiRuns_.push_back({ui_.size(), texture});
    }
    // Rows of a picture go from the top, as screen pixels do; turned, each corner takes the picture's
    // corner that many before it.
    static constexpr float kU[4] = {0, 1, 1, 0}, kV[4] = {0, 0, 1, 1};
    auto corner = [&](float x, float y, int i) {
        // C++ keeps the sign in a remainder, so 4 is added: corner 0 with one turn gives -1, then
        // 3.
        const int at = ((i - turns) % 4 + 4) % 4;
        return UiVertex{x, y, kU[at], kV[at], c.r, c.g, c.b, c.a, 0, 0, 0, 3};
    };
    const UiVertex v[4] = {corner(r.min.x, r.min.y, 0), corner(r.max.x, r.min.y, 1), corner(r.max.x, r.max.y, 2),
                           corner(r.min.x, r.max.y, 3)};
    ui_.insert(ui_.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
}

// Builds the frame's UI from back to front: world labels first, then each canvas with its tree.
// The swap test is strictly less, so canvases of equal sortOrder keep the order Gather found them
// in.
void GlRenderer::CollectUi() {
    ui_.clear();
    uiRuns_.clear();
    // Shapes and text never open a run, so one must exist from the start; its texture is 0 unless
    // a sprite comes first.
    uiRuns_.push_back({0, 0});
    // Top-level canvases, lowest sortOrder first; a canvas inside another is drawn with its tree.
    std::vector<const Canvas*>& canvases = canvases_;  // gathered at the frame's start
    // Stable by insertion: a stable sort would take a buffer every frame, and there are few canvases.
    for (std::size_t i = 1; i < canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases[j]->sortOrder < canvases[j - 1]->sortOrder; --j)
            std::swap(canvases[j], canvases[j - 1]);
    AddWorldLabels();
    for (const Canvas* c : canvases) DrawUiTree(c->sceneObject(), c->scale());
}

// Three steps: keep the labels that show, with their clip position and opacity; sort them far to
// near; then size, place and append each. The order matters twice, for covering and because near
// labels are placed after those behind them. It needs the view stored by the camera branch of
// DrawFrame and is skipped without one.
void GlRenderer::AddWorldLabels() {
    if (!viewShown_ || worldLabels_.empty()) return;
    // The UI's screen: the labels are laid out with it, and stretched with it into other pictures.
    const glm::vec2 screen(engine_.screenSize());
    auto toScreen = [&](const glm::vec4& clip) {
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return glm::vec2((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
    };
    placedLabels_.clear();
    labels_.Begin(screen, engine_.time().time);
    for (const WorldLabel* l : worldLabels_) {
        // One that points at its station is drawn whether or not the station is in view.
        if (l->text.empty() || !(Shown(*l) || (l->pointing() && l->isActiveAndEnabled()))) continue;
        const glm::vec3 at = l->anchor();
        const glm::vec4 clip = viewProj_ * glm::vec4(at, 1);
        const float opacity = l->Opacity(glm::distance(viewEye_, at));
        if (clip.w > 0.01f && opacity > 0) placedLabels_.push_back({clip, opacity, l});
    }
    // The far ones first, so a near label covers them. Few labels: an insertion sort allocates nothing.
    for (std::size_t i = 1; i < placedLabels_.size(); ++i)
        for (std::size_t j = i; j > 0 && placedLabels_[j].clip.w > placedLabels_[j - 1].clip.w; --j)
            std::swap(placedLabels_[j], placedLabels_[j - 1]);
    for (const PlacedLabel& placed : placedLabels_) {
        const WorldLabel& l = *placed.label;
        // The text size is measured: a point one line height up along the camera's own up is
        // projected, and its distance to the centre in pixels is the height of a line. A gap of
        // 24.3 gives 24.
        const glm::vec4 top = viewProj_ * glm::vec4(l.anchor() + viewUp_ * l.height, 1);
        if (top.w <= 0.01f) continue;
        const glm::vec2 centre = toScreen(placed.clip);
        // Whole pixels: a label that glides a little keeps its laid-out lines.
        const float pixels = std::round(glm::length(toScreen(top) - centre));
        if (pixels < 4 || !Font().loaded()) continue;
        const std::vector<TextLine>& lines = LaidOut(l.text, l.bold, pixels, false, 0);
        float width = 0;
        for (const TextLine& line : lines) width = std::max(width, line.width);
        const glm::vec2 half{width * 0.5f + pixels * 0.45f, pixels * (0.5f * static_cast<float>(lines.size()) + 0.12f)};
        // What its pointer points at; behind the view, far above it (the views look down on the raft).
        const glm::vec4 object = viewProj_ * glm::vec4(l.transform().position(), 1);
        const glm::vec2 target = object.w > 0.01f ? toScreen(object) : glm::vec2(centre.x, -screen.y);
        const LabelLayout::Placed& p = labels_.Place(l, {centre - half, centre + half}, pixels, target);
        const glm::vec4 fade{1, 1, 1, placed.opacity * p.opacity};
        AddRect(p.box.x, p.box.y, p.box.z, p.box.w, l.background.ToVec4() * fade, half.y);
        AddText(l.text, l.bold, pixels, false, p.box, {0.5f, 0.5f}, l.color.ToVec4() * fade);
        if (p.pointer.z <= p.pointer.x) continue;
        const unsigned picture = l.pointerSprite.empty() ? 0 : SpriteTexture(l.pointerSprite);
        if (picture)
            AddSprite({{p.pointer.x, p.pointer.y}, {p.pointer.z, p.pointer.w}}, fade, picture, p.turns);
        else
            AddRect(p.pointer.x, p.pointer.y, p.pointer.z, p.pointer.w, l.background.ToVec4() * fade, 0);
    }
}

// Uploads all UI vertices in one go and draws them run by run in the order they were added; with
// depth testing off that order alone decides what covers what.
void GlRenderer::DrawUi(int width, int height) {
    if (ui_.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_);
    // The UI is laid out for the screen; a picture of another size gets it stretched.
    const glm::vec2 ui(engine_.screenSize());
    (void)width;
    (void)height;
    // Positions are divided by the UI's screen size, not the viewport's, so a picture twice as
    // large shows the same layout at twice the size.
    glUniform2f(glGetUniformLocation(uiProgram_, "uScreen"), ui.x, ui.y);
    glUniform1i(glGetUniformLocation(uiProgram_, "uAtlas"), 0);
    glUniform1i(glGetUniformLocation(uiProgram_, "uSprite"), 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui_.size() * sizeof(UiVertex)), ui_.data(), GL_STREAM_DRAW);
    // Runs in drawing order, each with its picture on unit 1; rectangles and text draw in any run.
    glActiveTexture(GL_TEXTURE1);
    for (std::size_t i = 0; i < uiRuns_.size(); ++i) {
        // A run ends where the next begins. Runs starting at 0, 12 and 18 in a list of 30 draw 12,
        // 6 and 12 vertices.
        const std::size_t end = i + 1 < uiRuns_.size() ? uiRuns_[i + 1].first : ui_.size();
        if (end == uiRuns_[i].first) continue;
        glBindTexture(GL_TEXTURE_2D, uiRuns_[i].texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(uiRuns_[i].first), static_cast<GLsizei>(end - uiRuns_[i].first));
        ++stats_.drawCalls;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Leaves unit 0 active: Font and SpriteTexture bind to whichever unit is current when they
    // upload.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace tide
