#pragma once
// The GL back end: draws the view camera's picture of the scene, then the UI over it.
//
// Meshes (MeshRenderer) are lit by one directional light with ambient and faded into distance fog,
// both from the scene's RenderSettings. Opaque meshes are drawn instanced, one draw call per shape
// whatever their number; transparent ones follow, from back to front, in runs of one shape. Then the
// canvases, lowest sortOrder first (ties in scene order), each tree in drawing order: images as
// rounded rectangles (the sprites "circle" and "ring" drawn round, for the joystick, and "coin" and
// "fish" drawn as the counters' icons), or with the picture of the Sprite asset their sprite names
// (ui/Sprite.h; a name that is not there is warned about once and shows the plain colour), labels as
// text (bold labels with a dark outline, so counters read over the sea).
//
// The picture is seen from the RenderSystem's view pose, which glides between cameras.
//
// Tails (SkinnedMeshRenderer) are tubes through their bones, built each frame into one mesh and
// drawn in one call with the opaque meshes.
//
// Particles (ParticleRenderer) are soft round dots facing the camera, all in one draw call after the
// transparent meshes, fogged like them.
//
// World labels (WorldLabel) are text on pills, upright and facing the view, placed over the world in
// screen space before the canvases.
//
// Blob shadows (BlobShadow) are soft dark discs lying on their ground, in one draw call after the
// opaque meshes and before the transparent ones.
//
// Meshes are shaded with the scene's toon bands and rim light, and under water with its depth
// gradient; waves and wagging fins move vertices in the vertex shader, so they cost no CPU
// (RenderSettings.h, MeshRenderer.h).
//
// Needs a current GL 3.3 core context for its whole life. Shaders stay within what GLSL ES 3.00 also
// takes, so the same code can serve a browser build.

#include <array>
#include <cstdint>
#include <future>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/LabelLayout.h"
#include "platform/render/gl/Font.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/RgbaImage.h"
#include "platform/render/gl/Mesh.h"
#include "platform/runtime/EngineSystem.h"
#include "platform/scene/Ref.h"
#include "platform/ui/UiRect.h"

namespace tide {

class Camera;
class Engine;
class MeshRenderer;
class ParticleRenderer;
class Renderer;
class SkinnedMeshRenderer;
class SceneObject;
class WorldLabel;

class GlRenderer final : public EngineSystem, public CameraRenderer {
public:
    explicit GlRenderer(Engine& engine);
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // False when the shaders could not be built (the log says why); then it draws nothing.
    bool ok() const { return ok_; }

    // Draws a frame on the window, at the screen size the RenderSystem knows.
    void Render() override;
    // Draws the scene as it stands into an offscreen picture of the screen's size.
    RgbaImage Capture();
    // The same at another size (icons): the view keeps its camera with the picture's own aspect, every
    // live mesh is drawn (the screen's culling does not hold for it), the UI is stretched over it.
    RgbaImage Capture(int width, int height);
    // Draws the scene from `camera` into `target` (render/RenderTexture.h): the world only, no glide,
    // nothing culled, the background's alpha kept. Serves Camera::Render while this renderer lives.
    bool RenderInto(const Camera& camera, RenderTexture& target) override;

    struct Stats {
        int drawCalls = 0;
        int meshes = 0;  // mesh pieces drawn
        int glyphs = 0;
        int particles = 0;
        int shadows = 0;
    };
    const Stats& stats() const { return stats_; }

    // Where the world labels went in the last frame drawn.
    const std::vector<LabelLayout::Placed>& placedLabels() const { return labels_.placed(); }

    // The frame-time, draw-call and object counts in the top-left corner (F3 in the player).
    bool showStats = false;

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 emission;
        // The normals' matrix (inverse transpose of the model's 3 x 3), worked out here once per
        // instance rather than per vertex in the shader: software GL spends its time on vertices.
        glm::vec4 normal[3];
        // emission.w carries the mesh's waves, normal[0].w a fin's wag, normal[1].w a cloth's flutter
        // (the shader's notes say how).
        static Instance Make(const glm::mat4& model, const glm::vec4& color, const glm::vec3& emission, float waves = 0,
                             float wag = 0, float flutter = 0);
    };
    struct Sorted {
        float depth;
        Primitive primitive;
        Instance instance;
        std::uint32_t order;  // as found: equal depths keep it (a plain sort needs no buffer)
    };
    struct Dot {
        glm::vec4 centerSize;  // world position, diameter
        glm::vec4 color;
    };
    struct UiVertex {
        float x, y, u, v;
        float r, g, b, a;
        float halfW, halfH, radius, mode;
    };
    struct GpuMesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };

    struct Pose {
        glm::vec3 position{0};
        glm::quat rotation{1, 0, 0, 0};
        float fov = 60;
        float shift = 0;  // Camera::ShiftAt
    };

    void DrawFrame(int width, int height, float aspect, bool cull);
    Pose ViewPose() const;
    void AddStats(int width);
    void CollectMeshes(const glm::vec3& eye);
    void DrawMeshes(const glm::mat4& viewProj, const glm::vec3& eye);
    void DrawRun(Primitive p, std::size_t first, std::size_t count);
    void DrawTransparent();
    void DrawShadows(const glm::mat4& viewProj);
    void DrawDots(const std::vector<Dot>& dots, const glm::mat4& viewProj, const glm::vec3& right, const glm::vec3& up,
                  const glm::vec3& eye, bool shadow);
    void BindInstances(std::size_t first);
    void BuildTubes();
    // Lists what the frame's passes draw, in scene order, from one walk over the scene.
    void Gather();
    // Whether a renderer is drawn this frame.
    bool Shown(const Renderer& r) const;
    void DrawTubes(std::size_t identityInstance);
    void DrawParticles(const glm::mat4& viewProj, const Pose& pose);
    void CollectUi();
    // The world labels seen this frame, as text on pills in screen space, before the canvases.
    void AddWorldLabels();
    void DrawUiTree(const SceneObject& root, float scale);
    enum class Shape { Rect = 0, Ring = 2, Coin = 4, Fish = 5 };  // the UI shader's modes
    void AddRect(float x0, float y0, float x1, float y1, const glm::vec4& color, float radius,
                 Shape shape = Shape::Rect);
    void AddText(const std::string& text, bool bold, float pixels, bool wrap, const glm::vec4& box,
                 const glm::vec2& align, const glm::vec4& color);
    // The lines of a label, laid out once and kept while the label shows the same text at the same
    // size, so a frame whose labels did not change allocates nothing for them.
    const std::vector<TextLine>& LaidOut(const std::string& text, bool bold, float pixels, bool wrap, float width);
    void DrawUi(int width, int height);
    // The texture of the scene's sprite of that name, uploaded on first use; 0 when there is none.
    unsigned SpriteTexture(const std::string& name);
    // `turns`: quarter turns of the picture, clockwise as seen.
    void AddSprite(const UiRect& r, const glm::vec4& color, unsigned texture, int turns = 0);

    Engine& engine_;
    bool ok_ = false;
    unsigned meshProgram_ = 0, uiProgram_ = 0, particleProgram_ = 0;
    unsigned particleVao_ = 0, particleQuad_ = 0, particleVbo_ = 0;
    std::array<GpuMesh, static_cast<std::size_t>(Primitive::Count)> meshes_{};
    unsigned instanceVbo_ = 0;
    unsigned uiVao_ = 0, uiVbo_ = 0, fontTexture_ = 0;
    unsigned fbo_ = 0, fboColor_ = 0, fboDepth_ = 0;
    int fboWidth_ = 0, fboHeight_ = 0;
    FontAtlas font_;
    struct FontBake {
        FontAtlas atlas;
        bool ok = false;
        std::string error;
    };
    std::future<FontBake> fontBaking_;  // until the first text: then font_ and its texture
    FontAtlas& Font();

    // Reused from frame to frame, so a quiet frame allocates nothing.
    std::array<std::vector<Instance>, static_cast<std::size_t>(Primitive::Count)> opaque_;
    std::vector<Sorted> transparent_;
    std::vector<Dot> dots_;
    MeshData tube_;
    std::vector<glm::vec4> tubeColors_;
    std::vector<glm::vec3> bonePoints_;
    unsigned tubeVao_ = 0, tubeVbo_ = 0, tubeColorVbo_ = 0, tubeIbo_ = 0;
    std::vector<Instance> upload_;
    std::vector<UiVertex> ui_;
    struct UiRun {
        std::size_t first;  // the run's first vertex
        unsigned texture;   // the picture its sprites show
    };
    std::vector<UiRun> uiRuns_;
    struct SpriteGpu {
        std::uint64_t serial;  // Sprite::imageSerial
        unsigned texture;
        std::uint64_t frame;  // the frame that last drew it
    };
    std::vector<SpriteGpu> spriteTextures_;
    std::vector<std::string> missingSprites_;  // warned about once
    std::vector<const class Canvas*> canvases_;  // top level, live
    std::vector<const MeshRenderer*> meshRenderers_;
    std::vector<const ParticleRenderer*> particleRenderers_;
    std::vector<const SkinnedMeshRenderer*> skinRenderers_;
    std::vector<const class BlobShadow*> shadows_;
    std::vector<const class WorldLabel*> worldLabels_;
    struct PlacedLabel {
        glm::vec4 clip;  // its w is the depth the labels are sorted by
        float opacity;
        const class WorldLabel* label;
    };
    std::vector<PlacedLabel> placedLabels_;
    LabelLayout labels_;
    // The frame's view, kept for the world labels; `viewShown_` false when no camera drew.
    glm::mat4 viewProj_{1};
    glm::vec3 viewUp_{0, 1, 0}, viewEye_{0};
    bool viewShown_ = false;
    std::vector<Dot> shadowDots_;
    std::size_t transparentAt_ = 0;  // where the transparent instances start in the upload
    struct LaidOutText {
        std::string text;
        bool bold = false, wrap = false;
        float pixels = 0, width = 0;
        std::vector<TextLine> lines;
        std::uint64_t frame = 0;  // the frame that last drew it
    };
    std::vector<LaidOutText> layouts_;
    std::uint64_t drawnFrames_ = 0;
    Stats stats_;
    glm::vec3 fogColor_{0}, fog_{0}, depth_{0}, depthColor_{0};
    int lastDrawCalls_ = 0;
    float frameMs_ = 0;

    const Camera* capturing_ = nullptr;  // RenderInto's camera while it draws
    bool cull_ = true;
};

}  // namespace tide
