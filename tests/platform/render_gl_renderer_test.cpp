// The GL renderer on an offscreen context: frames of small fixture scenes, checked by their pixels.
// Set RAFT_RENDER_TEST_PNG=DIR to keep the pictures for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "platform/render/BlobShadow.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/WorldLabel.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/scene/Rotation.h"
#include "platform/ui/CameraView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/ui/UiEventSystem.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

// The screen has the 9 to 16 shape of a phone. With the cameras' 60 degree view, 160 pixels of
// half height cover 4 * 0.577 = 2.31 units at distance 4, so one unit there is about 69 pixels.
// Many sample points below rest on that figure.
constexpr int kWidth = 180, kHeight = 320;
const Color kBackground{0.1f, 0.1f, 0.1f, 1};

class RenderGlTest : public test::EngineTest {
protected:
    // The window, and the GL context with it, is opened once for the whole suite, while each test
    // builds its own renderer. The raw pointer takes over ownership from release(), and
    // TearDownTestSuite deletes it. A failure is kept in error_ for SetUp to report.
    static void SetUpTestSuite() {
        std::string error;
        window_ = Window::Open({"render test", 64, 64, true, false}, error).release();
        if (!window_) error_ = error;
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        // Without a window there is nothing to draw with, so each test stops here and prints the
        // reason kept from opening it.
        ASSERT_NE(window_, nullptr) << error_;
        engine.SetScreenSize({kWidth, kHeight});
        look = &Make("Look").AddComponent<RenderSettings>();
        look->backgroundColor = kBackground;
        renderer = std::make_unique<GlRenderer>(engine);
        ASSERT_TRUE(renderer->ok());
    }
    // The renderer goes while both the engine it was built on and the suite's window still exist.
    void TearDown() override { renderer.reset(); }

    Camera& MakeCamera(glm::vec3 at) {
        SceneObject& o = Make("Camera");
        o.transform.SetPosition(at);
        return o.AddComponent<Camera>();
    }
    MeshRenderer& MakeMesh(const std::string& name, MeshKind kind, glm::vec3 at, Color color) {
        SceneObject& o = Make(name);
        o.transform.SetPosition(at);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = kind;
        r.color = color;
        return r;
    }
    // Capturing draws a frame of the scene as it stands, without advancing the engine, so changes
    // made just before show at once. The renderer's stats read after a call describe that latest
    // picture.
    RgbaImage Shot(const std::string& name) {
        RgbaImage image = renderer->Capture();
        if (const char* dir = std::getenv("RAFT_RENDER_TEST_PNG"))
            WritePng(std::string(dir) + "/" + name + ".png", image);
        return image;
    }

    // Colours run from 0 to 1 and are rounded to bytes before comparing: 0.1 gives 0.1 * 255 + 0.5
    // = 26, so the default tolerance accepts 23 to 29. Alpha is not compared.
    static bool Near(RgbaImage::Pixel p, const Color& c, int tolerance = 3) {
        return std::abs(p.r - static_cast<int>(c.r * 255 + 0.5f)) <= tolerance &&
               std::abs(p.g - static_cast<int>(c.g * 255 + 0.5f)) <= tolerance &&
               std::abs(p.b - static_cast<int>(c.b * 255 + 0.5f)) <= tolerance;
    }
    static std::string Show(RgbaImage::Pixel p) {
        return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
    }

    static inline Window* window_ = nullptr;
    static inline std::string error_;
    RenderSettings* look = nullptr;
    std::unique_ptr<GlRenderer> renderer;
};

TEST_F(RenderGlTest, RedBoxAtTheCentreOfTheViewAndNothingBehindTheCamera) {
    // An unrotated camera looks along +z, so from z = -4 it faces the origin at distance 4.
    Camera& camera = MakeCamera({0, 0, -4});
    MakeMesh("Box", MeshKind::Box, {0, 0, 0}, {1, 0, 0, 1});
    RgbaImage image = Shot("red_box");
    ASSERT_EQ(image.width, kWidth);
    // Lighting changes how bright the box comes out, so the limits ask only for clearly red and do
    // not name an exact shade.
    const auto centre = image.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(centre.r, 120) << Show(centre);
    EXPECT_LT(centre.g, 40) << Show(centre);
    EXPECT_LT(centre.b, 40) << Show(centre);
    for (auto [x, y] : {std::pair{2, 2}, {kWidth - 3, 2}, {2, kHeight - 3}, {kWidth - 3, kHeight - 3}})
        EXPECT_TRUE(Near(image.At(x, y), kBackground)) << x << "," << y << ": " << Show(image.At(x, y));

    // Off the middle: a box to the right (+x) shows on the right half, one above (+y) in the upper half.
    MakeMesh("Right", MeshKind::Sphere, {1.0f, 0, 0}, {0, 1, 0, 1});
    MakeMesh("Up", MeshKind::Sphere, {0, 1.5f, 0}, {0, 0, 1, 1});
    image = Shot("axes");
    // The sample lies 45 pixels right of the middle, about 0.65 units, inside a sphere of radius
    // 0.5 centred at 1. The one for the upper sphere lies 80 pixels up, about 1.15 units, inside 1
    // to 2. Image rows run downward, so up means a smaller y.
    const auto right = image.At(kWidth / 2 + kWidth / 4, kHeight / 2);
    EXPECT_GT(right.g, 100) << Show(right);
    const auto up = image.At(kWidth / 2, kHeight / 2 - kHeight / 4);
    EXPECT_GT(up.b, 100) << Show(up);

    // Turned round, the camera sees only the background.
    camera.transform().SetRotation(QuatFromEuler({0, 180, 0}));
    image = Shot("turned_away");
    EXPECT_TRUE(Near(image.At(kWidth / 2, kHeight / 2), kBackground)) << Show(image.At(kWidth / 2, kHeight / 2));
    // The background colour alone could hide needless work. A count of 0 shows that meshes out of
    // view are dropped before they are drawn.
    EXPECT_EQ(renderer->stats().meshes, 0);
}

TEST_F(RenderGlTest, APictureOfAnotherSizeKeepsTheViewAtItsOwnAspect) {
    MakeCamera({0, 0, -4});
    // Outside the tall screen's view, inside a square picture's.
    MakeMesh("Side", MeshKind::Box, {1.8f, 0, 0}, {0, 0, 1, 1});
    MakeMesh("Box", MeshKind::Box, {0, 0, 0}, {1, 0, 0, 1});
    // Capture takes a size of its own here, different from the 180 by 320 screen, so both the
    // projection and the culling have to follow the picture and not the screen.
    const RgbaImage icon = renderer->Capture(256, 256);
    ASSERT_EQ(icon.width, 256);
    ASSERT_EQ(icon.height, 256);
    // A square box stays square: as wide as it is tall.
    int wide = 0, tall = 0;
    // Counts red pixels along the middle row and the middle column. The test on blue keeps the
    // side box out of the width, which would otherwise be larger than the height.
    for (int i = 0; i < 256; ++i) {
        wide += icon.At(i, 128).r > 100 && icon.At(i, 128).b < 60;
        tall += icon.At(128, i).r > 100 && icon.At(128, i).b < 60;
    }
    EXPECT_NEAR(wide, tall, 3);
    // In this picture a unit at distance 4 is about 55 pixels, so 100 pixels right of the middle
    // is x = 1.8, the centre of the side box.
    EXPECT_GT(icon.At(128 + 100, 128).b, 100) << "the side box is drawn, not culled by the screen's view";
    // A side of zero gives an empty picture, not a failure.
    EXPECT_TRUE(renderer->Capture(0, 10).pixels.empty());
}

TEST_F(RenderGlTest, ATallScreensShiftedViewDrawsWhereTheUiPutsIt) {
    // 180 by 400 is an aspect of 0.45, narrower than the camera's fitAspect of 0.5625, which is
    // the case where the fitting and its shift come into play.
    engine.SetScreenSize({180, 400});
    Camera& camera = MakeCamera({0, 0, -10});
    camera.fieldOfView = 40;
    camera.fitAspect = 0.5625f;
    camera.fitShift = 1;
    // One point on the axis, one high on the right and one low on the left, so that an error in
    // the scale or the shift of either direction moves at least one dot away from its expected
    // place.
    for (glm::vec3 at : {glm::vec3{0, 0, 0}, glm::vec3{0.8f, 3.5f, 0}, glm::vec3{-0.8f, -2.8f, 0}}) {
        MeshRenderer& dot = MakeMesh("Dot", MeshKind::Sphere, at, {1, 0, 0, 1});
        dot.transform().SetLocalScale(glm::vec3(0.5f));
        const RgbaImage image = Shot("shifted");
        // The projection used for UI supplies the pixel to look at, with y already running down
        // from the top, so it indexes the picture directly. The test fails if drawing and
        // projection disagree, whatever the exact shift is.
        const glm::vec3 p = WorldToScreenPoint(camera.View(), at);
        ASSERT_GE(p.y, 0);
        ASSERT_LT(p.y, 400);
        const auto seen = image.At(static_cast<int>(p.x), static_cast<int>(p.y));
        EXPECT_GT(seen.r, 80) << at.y << ": " << Show(seen);
        EXPECT_LT(seen.g, 40) << at.y << ": " << Show(seen);
        // Each dot is switched off after its picture, otherwise an earlier one could supply the
        // red for a later point.
        dot.sceneObject().SetActive(false);
    }
    // Without a shift the axis would fall on row 200, the middle of 400.
    EXPECT_GT(WorldToScreenPoint(camera.View(), {0, 0, 0}).y, 200) << "the axis lies below the middle";
}

TEST_F(RenderGlTest, FogDarkensDistantObjectsTowardTheFogColour) {
    look->fog = true;
    look->fogColor = {0.0f, 0.1f, 0.2f, 1};
    // The background takes the fog's colour so that a fully fogged object cannot be told from what
    // is behind it.
    look->backgroundColor = look->fogColor;
    look->fogStart = 5;
    look->fogEnd = 40;
    MakeCamera({0, 0, 0});
    // The box's front face is at 3.5, nearer than fogStart, so this picture gives its colour
    // without fog.
    auto& near = MakeMesh("Near", MeshKind::Box, {0, 0, 4}, {1, 0.8f, 0.2f, 1});
    RgbaImage image = Shot("fog_near");
    const auto nearPixel = image.At(kWidth / 2, kHeight / 2);
    near.transform().SetPosition({0, 0, 30});
    // The distance grows from 4 to 30, and 30 / 4 = 7.5 keeps the proportions. The front face is
    // then at 30 - 3.75 = 26.25, between the fog's start at 5 and its end at 40.
    near.transform().SetLocalScale(glm::vec3(7.5f));  // the same size on screen
    image = Shot("fog_far");
    const auto farPixel = image.At(kWidth / 2, kHeight / 2);
    EXPECT_GT(nearPixel.r, 150) << Show(nearPixel);
    EXPECT_LT(farPixel.r, nearPixel.r / 2) << Show(farPixel);
    EXPECT_GT(farPixel.r, 5) << "not wholly hidden yet: " << Show(farPixel);
    // Past the fog's end only the fog colour is left.
    near.transform().SetPosition({0, 0, 60});
    // 60 / 4 = 15 keeps the size once more. The front face at 60 - 7.5 = 52.5 is well past the
    // fog's end at 40.
    near.transform().SetLocalScale(glm::vec3(15));
    image = Shot("fog_gone");
    EXPECT_TRUE(Near(image.At(kWidth / 2, kHeight / 2), look->fogColor)) << Show(image.At(kWidth / 2, kHeight / 2));
}

TEST_F(RenderGlTest, TransparentMeshesBlendOverOpaqueOnesWhateverTheirOrder) {
    MakeCamera({0, 0, -4});
    // The glass comes first in the scene, nearer the camera; the opaque box behind must still show.
    MakeMesh("Glass", MeshKind::Box, {0, 0, -1}, {0, 1, 0, 0.5f});
    MakeMesh("Wall", MeshKind::Box, {0, 0, 1}, {1, 0, 0, 1});
    // The picture is a temporary, so the pixel is copied out of it. Both channels must be present:
    // no green would mean the glass is lost, no red that the glass hid the wall.
    const auto p = Shot("glass").At(kWidth / 2, kHeight / 2);
    EXPECT_GT(p.r, 40) << Show(p);
    EXPECT_GT(p.g, 40) << Show(p);
}

TEST_F(RenderGlTest, ManyMeshesOfOneKindCostOneDrawCall) {
    MakeCamera({0, 0, -30});
    // Twenty columns from x = -10 to 9 and fifteen rows from y = -10.5 to 10.5, seen from 30 units
    // away. The count of meshes below expects every fish, so none of them may be culled.
    for (int i = 0; i < 300; ++i)
        MakeMesh("Fish" + std::to_string(i), MeshKind::Fish, {(i % 20 - 10) * 1.0f, (i / 20 - 7) * 1.5f, 0},
                 {1, 0.5f, 0.2f, 1});
    Shot("school");
    // One call per shape of the fish model (body, fins, eyes), whatever the number of fish.
    std::set<Primitive> shapes;
    // The set keeps one entry for parts that share a primitive, which is the number of batches
    // expected. The mesh count below uses the full list of parts, since each part of each fish is
    // an instance.
    for (const ModelPart& p : ModelParts(MeshKind::Fish)) shapes.insert(p.primitive);
    EXPECT_EQ(renderer->stats().drawCalls, static_cast<int>(shapes.size()));
    EXPECT_EQ(renderer->stats().meshes, 300 * static_cast<int>(ModelParts(MeshKind::Fish).size()));
}

TEST_F(RenderGlTest, LabelTextIsDrawnInsideItsRectangleOverARoundedImage) {
    SceneObject& hud = Make("Hud");
    // The reference resolution equals the screen, so one canvas unit is one pixel and the
    // rectangles below can be read as screen coordinates.
    hud.AddComponent<Canvas>().referenceResolution = {kWidth, kHeight};
    hud.AddComponent<RectTransform>();
    SceneObject& panel = Make("Panel", &hud);
    auto& rt = panel.AddComponent<RectTransform>();
    // Anchor and pivot both sit at the top left, with y running up in the canvas. An offset of 20,
    // -30 therefore puts the panel's corner at screen x 20, y 30, and the size extends it to 140
    // and 90.
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.pivot = {0, 1};
    rt.anchoredPosition = {20, -30};
    rt.sizeDelta = {120, 60};
    auto& image = panel.AddComponent<Image>();
    image.color = {0.2f, 0.4f, 0.9f, 1};
    image.cornerRadius = 20;
    SceneObject& text = Make("Text", &panel);
    auto& textRect = text.AddComponent<RectTransform>();
    // Anchors in opposite corners with a sizeDelta of zero make the text's rectangle the same as
    // the panel's.
    textRect.anchorMin = {0, 0};
    textRect.anchorMax = {1, 1};
    textRect.sizeDelta = {0, 0};
    auto& label = text.AddComponent<Label>();
    label.text = "888";
    label.fontSize = 40;
    label.color = {1, 1, 0, 1};

    // Yellow is strong in red and green while the panel is blue and the backdrop dark, so the loop
    // below can tell letters from everything else by colour alone.
    RgbaImage shot = Shot("label");
    // The panel covers x 20..140, y 30..90 on screen.
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const auto p = shot.At(x, y);
            if (p.r > 200 && p.g > 200 && p.b < 80) (x >= 20 && x < 140 && y >= 30 && y < 90 ? inside : outside)++;
        }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
    // With a radius of 20 the corner's circle is centred at 40, 50. The point 22, 32 is about 25
    // pixels from there, so it is cut away although it lies inside the rectangle.
    EXPECT_TRUE(Near(shot.At(22, 32), kBackground)) << "rounded corner: " << Show(shot.At(22, 32));
    EXPECT_TRUE(Near(shot.At(30, 60), image.color)) << Show(shot.At(30, 60));
    // One glyph for each of the three digits, none for the image.
    EXPECT_EQ(renderer->stats().glyphs, 3);

    // Bold text wears a dark outline just outside its strokes.
    label.bold = true;
    label.color = {1, 1, 1, 1};
    // With the panel hidden the letters stand on the backdrop, and the panel's blue cannot be
    // taken for the outline.
    image.shown = false;
    shot = Shot("label_bold");
    // The backdrop's red is 26, above the limit of 20, so it is not counted. The outline is picked
    // out by being darker than that and slightly blue.
    int dark = 0;
    for (int y = 30; y < 90; ++y)
        for (int x = 20; x < 140; ++x)
            if (const auto p = shot.At(x, y); p.r < 20 && p.b > p.r) ++dark;
    EXPECT_GT(dark, 30);
}

TEST_F(RenderGlTest, TheJoystickSpritesAreARingAndARoundKnob) {
    SceneObject& hud = Make("Hud");
    hud.AddComponent<Canvas>().referenceResolution = {kWidth, kHeight};
    hud.AddComponent<RectTransform>();
    auto place = [&](const char* name, const char* sprite, float size) {
        SceneObject& o = Make(name, &hud);
        o.AddComponent<RectTransform>().sizeDelta = {size, size};  // centred on the screen
        auto& image = o.AddComponent<Image>();
        image.sprite = sprite;
        image.color = {1, 1, 1, 1};
        return &image;
    };
    place("Ring", "ring", 160);
    Image* knob = place("Knob", "circle", 40);
    const RgbaImage shot = Shot("joystick");
    // The ring is 160 wide, so its outer radius is 80 around 90, 160, and the knob's is 20. The
    // point 74, 74 off the centre is about 105 away, outside the circle but inside its square; 18,
    // 18 off is about 25 away, the same case for the knob.
    const int cx = kWidth / 2, cy = kHeight / 2;
    auto white = [&](int x, int y) { return shot.At(x, y).r > 200; };
    EXPECT_TRUE(white(cx, cy)) << "the knob";
    EXPECT_FALSE(white(cx + 40, cy)) << "inside the ring, outside the knob";
    EXPECT_TRUE(white(cx + 76, cy)) << "the ring's band";
    EXPECT_FALSE(white(cx + 74, cy - 74)) << "the ring is round, not square";
    EXPECT_FALSE(white(cx + 18, cy - 18)) << "the knob is round";
    // With the knob hidden the centre must be dark, which shows that the ring is hollow and that
    // the white seen there before was the knob's.
    knob->shown = false;
    EXPECT_FALSE(Shot("joystick_no_knob").At(cx, cy).r > 200);
}

TEST_F(RenderGlTest, AnImageShowsTheSpriteItNamesTopRowUpAndAMissingNameItsPlainColour) {
    // Red, green over blue, clear: a picture whose orientation and alpha both show.
    auto flag = std::make_shared<Sprite>();
    flag->SetName("flag");
    // Four bytes to a pixel, the top row first. The last pixel is white with alpha 0, so an image
    // drawn without its alpha would show white there and not the backdrop.
    flag->SetImage({2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 0}});
    // A red picture drawn at a quarter of its size, without mipmaps: it must not come out black, as a
    // texture sampled for levels it does not have would.
    auto flat = std::make_shared<Sprite>();
    flat->SetName("flat");
    flat->mipmaps = false;
    RgbaImage red{64, 64, {}};
    for (int i = 0; i < 64 * 64; ++i) red.pixels.insert(red.pixels.end(), {255, 0, 0, 255});
    flat->SetImage(std::move(red));
    // The library is what an image's sprite name is looked up in. It has to hold both sprites
    // before the first picture, and it holds nothing called "nowhere".
    LibraryOf(scene()).Replace({}, {{"flag", flag}, {"flat", flat}});
    SceneObject& hud = Make("Hud");
    hud.AddComponent<Canvas>().referenceResolution = {kWidth, kHeight};
    hud.AddComponent<RectTransform>();
    auto place = [&](const char* name, const char* sprite, glm::vec2 at) {
        SceneObject& o = Make(name, &hud);
        auto& rt = o.AddComponent<RectTransform>();
        rt.sizeDelta = {80, 80};
        rt.anchoredPosition = at;
        auto& image = o.AddComponent<Image>();
        image.sprite = sprite;
        image.color = {1, 1, 1, 1};
        return &image;
    };
    place("Flag", "flag", {0, 60});
    place("Missing", "nowhere", {0, -60});
    // 16 pixels for a 64 pixel picture is a quarter of each side, small enough that sampling would
    // turn to smaller levels if there were any.
    place("Flat", "flat", {0, -130})->sceneObject().GetComponent<RectTransform>()->sizeDelta = {16, 16};
    // Canvas y runs up, so the flag at +60 is centred on row 160 - 60 = 100, which is cy. The
    // missing sprite at -60 lands on row 220, cy + 120, and the flat one at -130 on row 290, cy +
    // 190.
    const int cx = kWidth / 2, cy = kHeight / 2 - 60;  // screen y runs down
    RgbaImage shot = Shot("sprite");
    auto is = [&](int x, int y, int r, int g, int b) {
        const auto p = shot.At(x, y);
        return std::abs(p.r - r) < 40 && std::abs(p.g - g) < 40 && std::abs(p.b - b) < 40;
    };
    // The flag is 80 pixels wide, so each of its texels covers 40. Points 20 from the centre fall
    // in the middle of a texel, where blending with its neighbours is least.
    EXPECT_TRUE(is(cx - 20, cy - 20, 255, 0, 0)) << Show(shot.At(cx - 20, cy - 20));
    EXPECT_TRUE(is(cx + 20, cy - 20, 0, 255, 0)) << Show(shot.At(cx + 20, cy - 20));
    EXPECT_TRUE(is(cx - 20, cy + 20, 0, 0, 255)) << Show(shot.At(cx - 20, cy + 20));
    EXPECT_TRUE(Near(shot.At(cx + 20, cy + 20), kBackground)) << "clear texels show what is under them";
    EXPECT_TRUE(is(cx, cy + 120, 255, 255, 255)) << "no such sprite: the plain colour";
    EXPECT_TRUE(is(cx, cy + 190, 255, 0, 0)) << "without mipmaps: " << Show(shot.At(cx, cy + 190));
    // A second frame looks the missing name up again, so a warning given for each frame would be
    // counted twice.
    Shot("sprite_again");
    EXPECT_EQ(log.Count(LogLevel::Warning, "no sprite 'nowhere'"), 1) << "warned about once";
}

TEST_F(RenderGlTest, ACameraRendersIntoItsTargetTheWorldOnlyOverAClearBackground) {
    MakeCamera({0, 0, -4});  // the view: it looks at the box from the front
    Camera& side = MakeCamera({0, 0, 4});
    side.transform().SetRotation(QuatFromEuler({0, 180, 0}));
    side.SetEnabled(false);  // not live: a target camera draws all the same
    MakeMesh("Box", MeshKind::Box, {0.5f, 0, 0}, {1, 0, 0, 1});
    // Alpha is 0 but the colour is not, so the corner can show both that the target was cleared
    // with this colour and that its transparency was kept.
    look->backgroundColor = {0.2f, 0.3f, 0.4f, 0};
    SceneObject& hud = Make("Hud");
    hud.AddComponent<Canvas>();
    // A white image over the whole screen: had the UI been drawn into the target, its corner would
    // be white and opaque.
    auto& cover = Make("Cover", &hud).AddComponent<RectTransform>();
    cover.anchorMin = {0, 0};
    cover.anchorMax = {1, 1};
    cover.sizeDelta = {0, 0};
    cover.sceneObject().AddComponent<Image>().color = {1, 1, 1, 1};

    // The target is square while the screen is tall, so the camera has to use the target's aspect.
    RenderTexture target(256, 256, 24);
    side.targetTexture = &target;
    ASSERT_TRUE(side.Render());
    const RgbaImage& icon = target.ReadPixels();
    ASSERT_EQ(icon.width, 256);
    ASSERT_EQ(icon.height, 256);
    if (const char* dir = std::getenv("RAFT_RENDER_TEST_PNG")) WritePng(std::string(dir) + "/target.png", icon);
    // Seen from behind, the box at +x stands on the left of the picture.
    const auto box = icon.At(128 - 40, 128);
    EXPECT_GT(box.r, 100) << Show(box);
    EXPECT_EQ(box.a, 255);
    const auto corner = icon.At(3, 3);
    EXPECT_EQ(corner.a, 0) << "the backdrop stays clear and the screen's UI is not drawn: " << Show(corner);
    EXPECT_TRUE(Near(corner, look->backgroundColor)) << Show(corner);

    // One pixel over the limit on one side is enough to refuse. The error names the size as 8193 x
    // 8, and Render reports the failure by returning false.
    RenderTexture tooBig(RenderTexture::kMaxSide + 1, 8);
    side.targetTexture = &tooBig;
    EXPECT_FALSE(side.Render());
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot render into a render target of 8193 x 8"), 1);
}

TEST_F(RenderGlTest, ASwitchToAnotherCameraGlidesThereInAboutFourTenthsOfASecond) {
    // As a system of the engine the renderer takes part in the frames run below. It must be
    // removed again at the end, because TearDown destroys it before the engine goes.
    engine.AddSystem(*renderer);
    MakeCamera({0, 0, -4});
    MakeMesh("Red", MeshKind::Box, {0, 0, 0}, {1, 0, 0, 1});
    MakeMesh("Green", MeshKind::Box, {20, 0, 0}, {0, 1, 0, 1});
    Frames(2);
    SceneObject& other = Make("Other");
    // The object stays inactive until the camera is in place, so the switch happens in one step,
    // with the new view already at its final position.
    other.SetActive(false);
    other.transform.SetPosition({20, 0, -4});
    other.AddComponent<Camera>();
    other.SetActive(true);
    Frames(1);
    EXPECT_TRUE(engine.System<RenderSystem>().gliding());
    auto centre = [&](const char* name) { return Shot(name).At(kWidth / 2, kHeight / 2); };
    const auto start = centre("glide_start");
    EXPECT_GT(start.r, 100) << "a switch starts where the view was: " << Show(start);
    // Frames last a sixtieth of a second. With the one before, 12 frames make 0.2 s, halfway
    // through the glide: the view is near x = 10, where neither the box at 0 nor the one at 20 is
    // in sight.
    Frames(11);  // 0.2 s in: between the two
    const auto middle = centre("glide_middle");
    EXPECT_TRUE(Near(middle, kBackground)) << Show(middle);
    // 1 + 11 + 13 = 25 frames, about 0.42 s, just past the glide's end.
    Frames(13);
    EXPECT_FALSE(engine.System<RenderSystem>().gliding());
    const auto end = centre("glide_end");
    EXPECT_GT(end.g, 100) << Show(end);
    engine.RemoveSystem(*renderer);
}

TEST_F(RenderGlTest, ParticlesAreDotsFacingTheCameraWhereTheirSystemPutsThem) {
    MakeCamera({0, 0, -4});
    SceneObject& emitter = Make("Bubbles");
    // The emitter is set up while inactive, so the system wakes with these settings and does not
    // start by itself. The particles drawn are then exactly the five emitted below.
    emitter.SetActive(false);
    auto& system = emitter.AddComponent<ParticleSystem>();
    system.playOnAwake = false;
    // No speed and no radius keep all five particles on the emitter's origin, so a single pixel
    // can be checked for them.
    system.startSpeed = 0;
    system.shapeRadius = 0;
    system.startSize = 1;
    system.startColor = {0.2f, 0.9f, 1, 1};
    emitter.AddComponent<ParticleRenderer>();
    emitter.SetActive(true);
    system.Emit(5);
    // Side on, a flat quad would vanish: the dot must still face the camera.
    emitter.transform.SetRotation(QuatFromEuler({0, 90, 0}));
    auto p = Shot("particles").At(kWidth / 2, kHeight / 2);
    EXPECT_GT(p.b, 150) << Show(p);
    EXPECT_EQ(renderer->stats().particles, 5);
    // Local simulation: the particles ride along with their object.
    emitter.transform.SetPosition({1, 0, 0});
    // A dot of size 1 is about 69 pixels wide. Before the move it covered the point 30 left of the
    // middle, which must now be empty; after it, its centre is about 69 to the right, and the
    // point 45 right of the middle falls inside.
    const RgbaImage moved = Shot("particles_moved");
    EXPECT_TRUE(Near(moved.At(kWidth / 2 - 30, kHeight / 2), kBackground))
        << Show(moved.At(kWidth / 2 - 30, kHeight / 2));
    EXPECT_GT(moved.At(kWidth / 2 + kWidth / 4, kHeight / 2).b, 150);
}

TEST_F(RenderGlTest, ATailIsATubeThroughItsBonesNarrowingToTheTip) {
    MakeCamera({0, 0, -4});
    SceneObject& root = Make("Tail");
    auto& skin = root.AddComponent<SkinnedMeshRenderer>();
    skin.color = {1, 0, 1, 1};
    // The tube is thickest at the first bone and narrows to the tip's radius at the last, so the
    // order in which the bones are added decides which end is thick.
    skin.radius = 0.4f;
    skin.tipRadius = 0.1f;
    // A bent chain: along x, then up.
    for (glm::vec3 at : {glm::vec3(-1.2f, 0, 0), glm::vec3(0, 0, 0), glm::vec3(1, 0, 0), glm::vec3(1, 1.5f, 0)}) {
        // The bones are children of the tail but are placed in world space, so the points listed
        // here can be compared directly with the picture.
        SceneObject& bone = Make("Bone", &root);
        bone.transform.SetPosition(at);
        skin.bones.emplace_back(&bone);
    }
    const RgbaImage shot = Shot("tail");
    auto magenta = [&](int x, int y) {
        const auto p = shot.At(x, y);
        return p.r > 100 && p.b > 100 && p.g < 60;
    };
    const int cx = kWidth / 2, cy = kHeight / 2;
    const float px = kHeight / 2 / (4 * 0.57735f);  // pixels per unit at the chain's depth
    // The samples are chosen in units: on the chain at x 0 and -1, then 0.5 above it, more than
    // the largest radius of 0.4, then on the upright part at y 1.2, and last 0.25 beside that
    // part, where the tube has narrowed to nearly 0.1.
    EXPECT_TRUE(magenta(cx, cy));
    EXPECT_TRUE(magenta(cx - static_cast<int>(1.0f * px), cy)) << "thick near the root";
    EXPECT_FALSE(magenta(cx, cy - static_cast<int>(0.5f * px))) << "no thicker than its radius";
    EXPECT_TRUE(magenta(cx + static_cast<int>(1.0f * px), cy - static_cast<int>(1.2f * px)))
        << "turns up with its bones";
    EXPECT_FALSE(magenta(cx + static_cast<int>(1.25f * px), cy - static_cast<int>(1.2f * px))) << "thin at the tip";
    // The whole tube is one mesh, not one piece for each pair of bones.
    EXPECT_EQ(renderer->stats().drawCalls, 1);
}

TEST_F(RenderGlTest, TheStatsOverlayShowsInTheTopLeftCorner) {
    MakeCamera({0, 0, -4});
    // The picture without the overlay shows that the scene has no text of its own, so the glyphs
    // counted next belong to the overlay.
    Shot("no_stats");
    EXPECT_EQ(renderer->stats().glyphs, 0);
    renderer->showStats = true;
    const RgbaImage shot = Shot("stats");
    EXPECT_GT(renderer->stats().glyphs, 10);
    int white = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (shot.At(x, y).r > 200) {
                ++white;
                // There is nothing bright in the scene, so every bright pixel comes from the
                // overlay and must lie in the left half and the top quarter, x below 90 and y
                // below 80.
                EXPECT_TRUE(x < kWidth / 2 && y < kHeight / 4) << x << "," << y;
            }
    EXPECT_GT(white, 20);
}


// Bold text fading out (a "+N" rising off a counter, a name far off) fades whole: its dark outline
// goes with the letters. Drawn pass by pass at the letters' own alpha, the outline stayed nearly
// solid and the fading figure turned a dark grey smudge.
TEST_F(RenderGlTest, FadingBoldTextTakesItsOutlineWithIt) {
    // A bright backdrop makes the outline the darkest thing in the picture, and how dark it is
    // tells how opaque it was drawn.
    look->backgroundColor = {0.9f, 0.8f, 0.5f, 1};
    SceneObject& hud = Make("Hud");
    hud.AddComponent<Canvas>().referenceResolution = {kWidth, kHeight};
    hud.AddComponent<RectTransform>();
    SceneObject& text = Make("Text", &hud);
    text.AddComponent<RectTransform>().sizeDelta = {kWidth, 80};
    auto& label = text.AddComponent<Label>();
    label.text = "+88";
    label.fontSize = 60;
    label.bold = true;
    label.color = {1, 1, 0.3f, 1};
    // The darkest pixel of the picture, against the backdrop's brightness.
    auto darkest = [&](const char* name) {
        const RgbaImage image = Shot(name);
        // The start value is above 765, the largest sum three channels can give, so the first
        // pixel replaces it.
        int least = 1000;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) least = std::min(least, image.At(x, y).r + image.At(x, y).g + image.At(x, y).b);
        return least;
    };
    // The backdrop's bytes, 230, 204 and 128, add up to 562. A black outline at 30 % would leave
    // 0.7 * 562 = 393, above the limit of 0.6 * 562 = 337, while one drawn nearly solid falls far
    // below it.
    const int backdrop = (230 + 204 + 128);
    EXPECT_LT(darkest("bold_solid"), backdrop * 0.3) << "solid, the outline is dark";
    label.color.a = 0.3f;
    EXPECT_GT(darkest("bold_faded"), backdrop * 0.6) << "at 30 %, nothing of it is much darker than 30 % of the outline";
}

// The shading terms of the look: waves, the depth gradient, blob shadows and the rim light.

namespace {
// The sum of three channels, from 0 to 765, so differences of 4 or 6 in the tests below are hardly
// visible ones.
int Brightness(RgbaImage::Pixel p) { return p.r + p.g + p.b; }
}  // namespace

TEST_F(RenderGlTest, WavesRaiseTheVerticesOfAGridAndCarryAFloatingMesh) {
    // Side on, just above a flat sea: without waves nothing of it reaches above the horizon line.
    MakeCamera({0, 0, -6});
    // The sea lies 0.3 below the camera's eye, so a crest has to be higher than that to cross the
    // horizon.
    auto& sea = MakeMesh("Sea", MeshKind::Grid, {0, -0.3f, 4}, {0.1f, 0.5f, 1, 1});
    sea.transform().SetLocalScale({20, 1, 20});
    // Six rows above the middle, which leaves a small margin for the smoothing of the flat sea's
    // edge.
    const int above = kHeight / 2 - 6;
    // Counts the columns, out of 180, in which something other than the backdrop shows on that
    // row.
    auto seaAbove = [&](const RgbaImage& image) {
        int n = 0;
        for (int x = 0; x < kWidth; ++x) n += !Near(image.At(x, above), kBackground, 8);
        return n;
    };
    EXPECT_EQ(seaAbove(Shot("sea_flat")), 0);
    sea.waves = 0.8f;
    // The clock is set by hand and no frame is run, so each picture shows the waves at an exact
    // and repeatable moment.
    engine.time().time = 0.7;
    const RgbaImage wavy = Shot("sea_waves");
    EXPECT_GT(seaAbove(wavy), kWidth / 10) << "crests rise above the line";
    EXPECT_LT(seaAbove(wavy), kWidth) << "and troughs stay below it";
    engine.time().time = 1.9;
    EXPECT_NE(seaAbove(Shot("sea_later")), seaAbove(wavy)) << "the waves move on with time";

    // A mesh riding the swell moves whole: at this time it sits at the top of its bob.
    sea.sceneObject().SetActive(false);
    auto& raft = MakeMesh("Raft", MeshKind::Box, {0, 0, 0}, {1, 0, 0, 1});
    raft.waves = -1;
    // The bob peaks where its sine does, at an angle of pi / 2. Dividing by the bob's rate,
    // waveSpeed * 0.9, gives the time of that first peak for whatever speed the look has.
    engine.time().time = 1.5707963 / (look->waveSpeed * 0.9);
    const RgbaImage bob = Shot("raft_bob");
    // At rest the box's front face reaches about 40 pixels above and below the middle. Finding
    // backdrop 20 below and red 60 above means that the whole box moved up; had it been stretched,
    // its bottom would still cover the lower point.
    EXPECT_TRUE(Near(bob.At(kWidth / 2, kHeight / 2 + 20), kBackground, 8)) << "its bottom has risen";
    EXPECT_GT(bob.At(kWidth / 2, kHeight / 2 - 60).r, 120) << Show(bob.At(kWidth / 2, kHeight / 2 - 60));
}

TEST_F(RenderGlTest, UnderTheSurfaceTheDepthGradientDarkensWithDepth) {
    look->depthGradient = true;
    // With the surface at 0 and a range of 30, the heights 2, -2 and -25 stand for above the
    // water, just under it, and most of the way down the gradient.
    look->surfaceHeight = 0;
    look->depthRange = 30;
    look->fogColor = {0.2f, 0.6f, 0.9f, 1};
    look->depthColor = {0.0f, 0.02f, 0.1f, 1};
    Camera& camera = MakeCamera({0, 0, -4});
    auto& box = MakeMesh("Box", MeshKind::Box, {0, 0, 0}, {1, 1, 1, 1});
    // Camera and box move together, so the distance between them, the box's size and its lighting
    // stay the same, and depth alone can change the brightness.
    auto shotAt = [&](float y, const char* name) {
        camera.transform().SetPosition({0, y, -4});
        box.transform().SetPosition({0, y, 0});
        return Brightness(Shot(name).At(kWidth / 2, kHeight / 2));
    };
    const int air = shotAt(2, "depth_air"), shallow = shotAt(-2, "depth_shallow"), deep = shotAt(-25, "depth_deep");
    EXPECT_GT(air, shallow);
    EXPECT_GT(shallow, deep + 60) << "the deep is clearly darker";
    // Off, depth changes nothing.
    look->depthGradient = false;
    // The deepest position is taken again, because there a gradient that was still at work would
    // show most.
    EXPECT_NEAR(shotAt(-25, "depth_off"), air, 6);
}

TEST_F(RenderGlTest, ABlobShadowDarkensTheGroundUnderItsObjectAndFadesWithHeight) {
    look->backgroundColor = {1, 1, 1, 1};
    Camera& camera = MakeCamera({0, 8, 0});
    camera.transform().SetRotation(QuatFromEuler({90, 0, 0}));  // straight down
    auto& ground = MakeMesh("Ground", MeshKind::Plane, {0, 0, 0}, {1, 1, 1, 1});
    ground.transform().SetLocalScale({20, 1, 20});
    // The object has no mesh of its own, so nothing stands between the camera and the shadow on
    // the ground.
    SceneObject& thing = Make("Thing");
    auto& shadow = thing.AddComponent<BlobShadow>();
    shadow.radius = 1;
    shadow.fadeHeight = 4;
    // From 8 units up a unit is about 35 pixels, so 70 pixels aside is 2 units away, clear of a
    // shadow of radius 1. It gives the unshaded ground in the same picture.
    const glm::ivec2 under{kWidth / 2, kHeight / 2}, aside{kWidth / 2 + 70, kHeight / 2};
    struct Case {
        float height;
        bool dark;
    };
    // Two heights under the fadeHeight of 4 must darken the ground. At 5 the shadow has faded out,
    // and at -1 the object is below the ground and casts none.
    for (const Case c : {Case{0.5f, true}, Case{2.5f, true}, Case{5, false}, Case{-1, false}}) {
        thing.transform.SetPosition({0, c.height, 0});
        const RgbaImage image = Shot("shadow");
        const int below = Brightness(image.At(under.x, under.y)), beside = Brightness(image.At(aside.x, aside.y));
        if (c.dark)
            EXPECT_LT(below, beside - 40) << "at height " << c.height;
        else
            EXPECT_NEAR(below, beside, 4) << "at height " << c.height;
    }
    thing.transform.SetPosition({0, 0.5f, 0});
    const int low = Brightness(Shot("shadow_low").At(under.x, under.y));
    thing.transform.SetPosition({0, 3, 0});
    EXPECT_LT(low, Brightness(Shot("shadow_high").At(under.x, under.y))) << "higher is fainter";
}

TEST_F(RenderGlTest, TheRimLightBrightensASilhouetteEdgeAndNotItsMiddle) {
    MakeCamera({0, 0, -4});
    // With the light behind it the visible side stays dim, which leaves room for the rim to
    // brighten the edge without reaching the top of the range.
    look->lightDirection = {0, 0, -1};  // from behind the object: the front is in ambient light only
    MakeMesh("Ball", MeshKind::Sphere, {0, 0, 0}, {0.3f, 0.3f, 0.8f, 1}).transform().SetLocalScale(glm::vec3(2));
    // Near the sphere's edge: its radius is about 70 pixels on screen here.
    const glm::ivec2 middle{kWidth / 2, kHeight / 2}, edge{kWidth / 2 + 66, kHeight / 2};
    const RgbaImage plain = Shot("rim_off");
    look->rimStrength = 0.8f;
    const RgbaImage rim = Shot("rim_on");
    EXPECT_GT(Brightness(rim.At(edge.x, edge.y)), Brightness(plain.At(edge.x, edge.y)) + 60)
        << Show(plain.At(edge.x, edge.y)) << " -> " << Show(rim.At(edge.x, edge.y));
    // In the middle the surface faces the camera, where the rim term should add next to nothing.
    EXPECT_NEAR(Brightness(rim.At(middle.x, middle.y)), Brightness(plain.At(middle.x, middle.y)), 6);
}

TEST_F(RenderGlTest, AWorldLabelFacesTheViewAtItsDistanceOverTheMeshesInFrontOfIt) {
    Camera& camera = MakeCamera({0, 0, -4});
    SceneObject& sign = Make("Sign");
    auto& label = sign.AddComponent<WorldLabel>();
    label.text = "SELL";
    label.height = 0.6f;
    label.background = {1, 0, 0, 1};
    // The label's height near the screen's middle column, in pixels: its red pill and white letters.
    auto pillHeight = [&](const char* name) {
        const RgbaImage image = Shot(name);
        // If no row is red, first stays at 320 and last at -1, and the result is -1 - 320 + 1 =
        // -320. That is why the checks for a label not drawn ask for at most 0.
        int first = kHeight, last = -1;
        for (int y = 0; y < kHeight; ++y)
            if (image.At(kWidth / 2 - 10, y).r > 150) first = std::min(first, y), last = y;
        return last - first + 1;
    };
    const int near = pillHeight("label_near");
    EXPECT_GT(near, 20);
    sign.transform.SetPosition({0, -1, 4});
    // The object is at y -1 and the offset of 1 brings the label back to the middle row. From z =
    // -4 to 4 it is 8 units away, twice the 4 of the first picture.
    label.offset = {0, 1, 0};  // it rides above its object
    const int far = pillHeight("label_far");
    EXPECT_NEAR(far * 2, near, 6) << "twice as far, half as tall";
    // The label is 8 units away, beyond 6. Setting the value back to 0 removes the limit.
    label.maxDistance = 6;
    EXPECT_LE(pillHeight("label_too_far"), 0) << "past its distance it is not drawn";
    label.maxDistance = 0;

    // Seen from the side and from above it still faces the view, upright.
    sign.transform.SetPosition({0, -1, 0});
    // The label is at the origin again, and the distance is the root of 3.2 * 3.2 + 2.4 * 2.4,
    // which is 4. The pitch is the angle whose sine is 2.4 / 4 = 0.6, 36.87 degrees, and the yaw
    // of 90 turns the view toward +x, so the label is in the centre.
    camera.transform().SetPosition({-3.2f, 2.4f, 0});  // as far as before
    camera.transform().SetRotation(QuatFromEuler({36.87f, 90, 0}));
    EXPECT_NEAR(pillHeight("label_side"), near, 3);

    // A mesh in front does not hide it; with the camera turned away it is not drawn.
    camera.transform().SetPosition({0, 0, -4});
    camera.transform().SetRotation(QuatFromEuler({0, 0, 0}));
    // The wall is blue and big enough to cover the middle of the view, so a label hidden by it
    // would leave no red in the column.
    MakeMesh("Wall", MeshKind::Box, {0, 0, -2}, {0, 0, 1, 1}).transform().SetLocalScale({3, 3, 0.1f});
    EXPECT_NEAR(pillHeight("label_behind_wall"), near, 3);
    camera.transform().SetRotation(QuatFromEuler({0, 180, 0}));
    EXPECT_LE(pillHeight("label_turned_away"), 0);
}

// A counter over the label's place: the label it is named in moves down to just below it, whole; one
// not told keeps its place under it; a hidden counter moves nothing.
TEST_F(RenderGlTest, AWorldLabelKeepsClearOfTheUiElementsItIsGiven) {
    MakeCamera({0, 0, -4});
    auto& label = Make("Sign").AddComponent<WorldLabel>();
    label.text = "SELL";
    label.height = 0.6f;
    label.background = {1, 0, 0, 1};
    SceneObject& hud = Make("Hud");
    hud.AddComponent<Canvas>().referenceResolution = {kWidth, kHeight};
    hud.AddComponent<RectTransform>();
    SceneObject& counter = Make("Counter", &hud);
    auto& rt = counter.AddComponent<RectTransform>();
    // The pill is about 0.6 * 69 = 42 pixels tall around row 160, roughly 139 to 181, so the
    // counter hides all of it.
    rt.sizeDelta = {kWidth, 60};  // across the middle: screen y 130..190
    counter.AddComponent<Image>().color = {0, 0, 1, 1};
    // The red rows of the label's pill in a column left of its letters.
    auto pill = [&](const char* name, int& first, int& last) {
        const RgbaImage image = Shot(name);
        first = kHeight, last = -1;
        for (int y = 0; y < kHeight; ++y) {
            const RgbaImage::Pixel p = image.At(kWidth / 2 - 10, y);
            // Red with little blue leaves out both the blue counter and the white letters, so the
            // rows found belong to the pill's background.
            if (p.r > 150 && p.b < 100) first = std::min(first, y), last = y;
        }
    };
    int first = 0, last = 0;
    pill("label_under_counter", first, last);
    EXPECT_LT(last, 0) << "hidden under the counter";
    // Naming the counter is all that changes between the two pictures. The label's object stays
    // where it is and only the drawn position moves.
    label.clearOf = {Ref<SceneObject>(&counter)};
    pill("label_clear_of_counter", first, last);
    EXPECT_GE(first, 190) << "just below the counter";
    EXPECT_LE(first, 200);
    EXPECT_GT(last - first, 20) << "whole";
    counter.SetActive(false);
    pill("label_counter_hidden", first, last);
    // Its own place starts near row 139. Still being pushed down would give 190 or more.
    EXPECT_LT(first, 160) << "in its place";
}

// Two names side by side, the nearer one over the farther: kept apart, the nearer moves out sideways
// and both show whole, a gap between them; a label not kept apart still covers it.
TEST_F(RenderGlTest, WorldLabelsKeptApartMoveOffEachOther) {
    MakeCamera({0, 0, -4});
    auto sign = [&](const char* name, const char* text, glm::vec3 at, Color background) -> WorldLabel& {
        SceneObject& o = Make(name);
        o.transform.SetPosition(at);
        auto& l = o.AddComponent<WorldLabel>();
        l.text = text;
        l.height = 0.22f;
        l.background = background;
        return l;
    };
    WorldLabel& far = sign("Far", "SELL", {-0.3f, 0, 0}, {1, 0, 0, 1});
    // It stands half a unit nearer to the camera, so it is drawn over the other one where the two
    // overlap.
    WorldLabel& near = sign("Near", "COINS", {0.3f, 0, -0.5f}, {0, 1, 0, 1});
    // The columns of each pill along the row through their middles.
    auto spans = [&](const char* name, int& farRight, int& nearLeft, int& nearRight) {
        const RgbaImage image = Shot(name);
        // The start values mean not found: farRight and nearRight stay at -1 and nearLeft at the
        // picture's width when a pill has no pixel in the row.
        farRight = -1, nearLeft = kWidth, nearRight = -1;
        for (int x = 0; x < kWidth; ++x) {
            const RgbaImage::Pixel p = image.At(x, kHeight / 2);
            if (p.r > 150 && p.g < 100) farRight = x;
            if (p.g > 150 && p.r < 100) nearLeft = std::min(nearLeft, x), nearRight = x;
        }
    };
    int farEnd = 0, farRight = 0, nearLeft = 0, nearRight = 0;
    // With the nearer label switched off, the true right end of the far one can be measured. In
    // the next picture that end is covered, so it could not be read there.
    near.sceneObject().SetActive(false);
    spans("label_alone", farEnd, nearLeft, nearRight);
    near.sceneObject().SetActive(true);
    spans("labels_overlapping", farRight, nearLeft, nearRight);
    ASSERT_GT(farEnd, 0);
    EXPECT_LT(nearLeft, farEnd) << "the near one covers the far one's end";
    // The near label is drawn in front and so shows whole even while they overlap, which makes
    // this its full width to compare with later.
    const int width = nearRight - nearLeft;
    far.apart = near.apart = true;
    spans("labels_apart", farRight, nearLeft, nearRight);
    EXPECT_EQ(farRight, farEnd) << "the far one stays";
    EXPECT_GT(nearLeft, farEnd + 1) << "a gap between them";
    EXPECT_NEAR(nearRight - nearLeft, width, 1) << "whole, moved and not squeezed";
    // The flag is taken from the near label alone. The far one still has it, yet the overlap must
    // come back, so both labels of a pair need it.
    near.apart = false;
    spans("labels_one_apart", farRight, nearLeft, nearRight);
    EXPECT_LT(nearLeft, farEnd) << "only labels that are kept apart move";
    // Right over the far one, the shorter way out is down.
    near.apart = true;
    // Now the two overlap over nearly their whole width but are only some 15 pixels tall, so
    // moving sideways would be the longer way.
    near.sceneObject().transform.SetPosition({-0.3f, 0.02f, -0.5f});
    const RgbaImage image = Shot("labels_stacked");
    int farBottom = -1, nearTop = kHeight;
    for (int y = 0; y < kHeight; ++y) {
        const RgbaImage::Pixel p = image.At(kWidth / 2 - 35, y);
        if (p.r > 150 && p.g < 100) farBottom = y;
        if (p.g > 150 && p.r < 100) nearTop = std::min(nearTop, y);
    }
    // The last red row is compared with the first green one. Had the near label moved up, its top
    // would be above the far one's bottom and the check would fail.
    EXPECT_GT(nearTop, farBottom + 1) << "below it, a gap between them";
}

TEST_F(RenderGlTest, AFlutteringClothSwingsItsFreeEdgeAndNotItsHungEdge) {
    // From straight above, a still sheet standing upright is edge on: a line of no width.
    Camera& camera = MakeCamera({0, 6, 0});
    // Looking straight down, a swing out of the cloth's plane shows as more or other rows covered
    // in a column.
    camera.transform().SetRotation(QuatFromEuler({90, 0, 0}));
    auto& flag = MakeMesh("Flag", MeshKind::Cloth, {0, 0, 0}, {1, 0.2f, 0.2f, 1});
    flag.transform().SetLocalScale({3, 1, 1});
    // Pixels of the flag in a column at the hung edge, and in one near the free edge.
    auto drawn = [&](const char* name, int x) {
        const RgbaImage image = Shot(name);
        int n = 0;
        for (int y = 0; y < kHeight; ++y) n += image.At(x, y).r > 100;
        return n;
    };
    // From 6 units up a unit is about 46 pixels, so a cloth 3 units wide reaches about 69 to each
    // side. Columns 60 from the middle are just inside its two ends; the hung one is on the left.
    const int hung = kWidth / 2 - 60, free = kWidth / 2 + 60;
    // Up to two pixels are allowed, since a sheet seen edge on may still touch a row or two.
    EXPECT_LE(drawn("cloth_still", free), 2);
    flag.flutter = 0.5f;
    engine.time().time = 0.3;
    const int swing = drawn("cloth_flutter", free);
    EXPECT_GT(swing, 0) << "the free edge swings out of its plane";
    EXPECT_LE(drawn("cloth_flutter", hung), 2) << "the hung edge stays put";
    int moved = 0;
    for (double t : {0.5, 0.7, 0.9}) {
        engine.time().time = t;
        // Adds 1 for each time at which the column's count differs. One difference in three is
        // enough, because two moments of a swing can happen to cover the same number of rows.
        moved += drawn("cloth_later", free) != swing;
    }
    EXPECT_GT(moved, 0) << "it moves on with time";
}

}  // namespace
}  // namespace tide
