#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Rotation.h"
#include "platform/ui/CameraView.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

std::string Show(const UiRect& r) {
    return "{" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + "} - {" + std::to_string(r.max.x) + ", " +
           std::to_string(r.max.y) + "}";
}

void ExpectNear(const UiRect& actual, const UiRect& expected, const std::string& what) {
    constexpr float eps = 1e-3f;
    EXPECT_TRUE(std::abs(actual.min.x - expected.min.x) < eps && std::abs(actual.min.y - expected.min.y) < eps &&
                std::abs(actual.max.x - expected.max.x) < eps && std::abs(actual.max.y - expected.max.y) < eps)
        << what << ": got " << Show(actual) << ", expected " << Show(expected);
}

void ExpectNear(glm::vec3 actual, glm::vec3 expected, const std::string& what) {
    EXPECT_LT(glm::length(actual - expected), 1e-4f)
        << what << ": got " << actual.x << ", " << actual.y << ", " << actual.z << "; expected " << expected.x << ", "
        << expected.y << ", " << expected.z;
}

class UiLayoutTest : public test::EngineTest {
protected:
    UiLayoutTest() {
        root.AddComponent<Canvas>();
        root.AddComponent<RectTransform>();
    }

    RectTransform& Element(const std::string& name, SceneObject* parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                           glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
        auto& rt = Make(name, parent ? parent : &root).AddComponent<RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return rt;
    }
    // Pivot at the lower-left corner, anchored to the parent's lower-left corner.
    RectTransform& Box(const std::string& name, SceneObject* parent, glm::vec2 lowerLeft, glm::vec2 size) {
        return Element(name, parent, {0, 0}, {0, 0}, {0, 0}, lowerLeft, size);
    }
    void Screen(glm::vec2 size) { engine.SetScreenSize(glm::ivec2(size)); }

    SceneObject& root = Make("Hud");
};

TEST_F(UiLayoutTest, CanvasFitsTheReferenceInsideAnyScreen) {
    struct Case {
        glm::vec2 screen;
        float scale;
        glm::vec2 canvas;
    };
    const Case cases[] = {
        {{1080, 1920}, 1.0f, {1080, 1920}},
        {{540, 960}, 0.5f, {1080, 1920}},            // the desktop window: same proportions, half the pixels
        {{1080, 2400}, 1.0f, {1080, 2400}},          // a taller phone matches the width, gains height
        {{1920, 1080}, 0.5625f, {3413.333f, 1920}},  // a landscape window matches the height, gains width
    };
    const Canvas& canvas = *root.GetComponent<Canvas>();
    for (const Case& c : cases) {
        Screen(c.screen);
        EXPECT_FLOAT_EQ(canvas.scale(), c.scale) << c.screen.x << " x " << c.screen.y;
        ExpectNear(canvas.rect(), {{0, 0}, c.canvas}, "canvas");
        ExpectNear(root.GetComponent<RectTransform>()->ScreenRect(), {{0, 0}, c.screen}, "canvas element on screen");
    }
}

TEST_F(UiLayoutTest, AnchorsAndPivotPlaceElementsAtTwoScreenSizes) {
    // A counter 20 x 30 units in from the top-right corner, a bar stretched along the bottom with 50 units
    // kept free at each side, and a box whose lower-left pivot sits a little off the centre.
    auto& counter = Element("Counter", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -30}, {300, 100});
    auto& bar = Element("Bar", nullptr, {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {-100, 200});
    auto& box = Element("Box", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 20}, {200, 100});
    // Inside the bar, through an object that has no rectangle of its own: a dot in the bar's top-left corner.
    SceneObject& holder = Make("Holder", &bar.sceneObject());
    auto& dot = Element("Dot", &holder, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {50, 50});

    struct Case {
        glm::vec2 screen;
        UiRect counter, bar, box, dot;  // on screen: pixels, top-left origin
        glm::vec2 boxPivot;
    };
    const Case cases[] = {
        {{540, 960},
         {{380, 15}, {530, 65}},
         {{25, 840}, {515, 940}},
         {{275, 420}, {375, 470}},
         {{25, 840}, {50, 865}},
         {275, 470}},
        {{1080, 2400},
         {{760, 30}, {1060, 130}},
         {{50, 2160}, {1030, 2360}},
         {{550, 1080}, {750, 1180}},
         {{50, 2160}, {100, 2210}},
         {550, 1180}},
    };
    for (const Case& c : cases) {
        Screen(c.screen);
        const std::string at = " at " + std::to_string(int(c.screen.x)) + " x " + std::to_string(int(c.screen.y));
        ExpectNear(counter.ScreenRect(), c.counter, "counter" + at);
        ExpectNear(bar.ScreenRect(), c.bar, "bar" + at);
        ExpectNear(box.ScreenRect(), c.box, "box" + at);
        ExpectNear(dot.ScreenRect(), c.dot, "dot" + at);
        EXPECT_EQ(box.ScreenPosition(), c.boxPivot) << at;
    }
    // Local corners are measured from the pivot.
    ExpectNear(counter.rect(), {{-300, -100}, {0, 0}}, "counter local");
    ExpectNear(bar.rect(), {{-490, 0}, {490, 200}}, "bar local (1080 wide canvas)");
}

TEST_F(UiLayoutTest, ScreenPointsConvertToLocalCoordinatesFromThePivot) {
    // A joystick ring 400 units above the bottom centre.
    auto& ring = Element("Ring", nullptr, {0.5f, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 400}, {300, 300});
    struct Case {
        glm::vec2 screen;
        glm::vec2 point;  // pixels
        glm::vec2 local;  // canvas units, y up
    };
    const Case cases[] = {
        {{540, 960}, {270, 760}, {0, 0}},                          // the pivot itself
        {{540, 960}, {320, 735}, {100, 50}},                       // right and up on screen: +x, +y
        {{540, 960}, {0, 960}, {-540, -400}},                      // outside the ring still converts
        {{1080, 2400}, {640, 1950}, {100, 50}},                    // a taller screen at scale 1
        {{1920, 1080}, {960 + 56.25f, 855 - 28.125f}, {100, 50}},  // scale 0.5625
    };
    for (const Case& c : cases) {
        Screen(c.screen);
        const glm::vec2 local = ring.ScreenPointToLocal(c.point);
        EXPECT_NEAR(local.x, c.local.x, 1e-3f) << c.screen.x << " x " << c.screen.y;
        EXPECT_NEAR(local.y, c.local.y, 1e-3f) << c.screen.x << " x " << c.screen.y;
        const glm::vec2 back = ring.LocalToScreenPoint(local);
        EXPECT_NEAR(back.x, c.point.x, 1e-3f);
        EXPECT_NEAR(back.y, c.point.y, 1e-3f);
    }
    Screen({540, 960});
    EXPECT_TRUE(ring.ContainsScreenPoint({270 + 75, 760 - 75}));
    EXPECT_FALSE(ring.ContainsScreenPoint({270 + 76, 760}));
}

TEST_F(UiLayoutTest, HorizontalGroupSharesItsRoomAndSkipsInactiveCells) {
    auto& bar = Box("Bar", nullptr, {40, 900}, {1000, 120});
    auto& group = bar.sceneObject().AddComponent<HorizontalLayoutGroup>();
    group.padding = {10, 30, 5, 15};  // content: x 50..1010, y 915..1015
    group.spacing = 30;
    group.controlChildWidth = true;
    group.controlChildHeight = true;
    auto& a = Box("A", &bar.sceneObject(), {999, 999}, {1, 1});  // own placement is ignored
    auto& hidden = Box("Hidden", &bar.sceneObject(), {0, 0}, {10, 10});
    auto& b = Box("B", &bar.sceneObject(), {0, 0}, {10, 10});
    auto& c = Box("C", &bar.sceneObject(), {0, 0}, {10, 10});
    hidden.sceneObject().SetActive(false);

    ExpectNear(a.CanvasRect(), {{50, 915}, {350, 1015}}, "A");
    ExpectNear(b.CanvasRect(), {{380, 915}, {680, 1015}}, "B");
    ExpectNear(c.CanvasRect(), {{710, 915}, {1010, 1015}}, "C");

    hidden.sceneObject().SetActive(true);  // four cells now share the room
    ExpectNear(c.CanvasRect(), {{792.5f, 915}, {1010, 1015}}, "C of four");

    group.SetEnabled(false);  // anchors are back in charge
    ExpectNear(a.CanvasRect(), {{1039, 1899}, {1040, 1900}}, "A by its anchors");
}

// A counter's punch and a panel's pop are scales: an element's own scale sizes it about its pivot, and
// everything under it grows with it, offsets, sizes and a layout group's cells alike; the canvas's
// object does not count.
TEST_F(UiLayoutTest, ScaleSizesAnElementAboutItsPivotAndEverythingUnderIt) {
    auto& badge = Element("Badge", nullptr, {0, 0}, {0, 0}, {0.5f, 0.5f}, {500, 500}, {200, 100});
    auto& icon = Element("Icon", &badge.sceneObject(), {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {60, 60});
    auto& row = Box("Row", &badge.sceneObject(), {0, 0}, {200, 20});
    auto& rowGroup = row.sceneObject().AddComponent<HorizontalLayoutGroup>();
    rowGroup.spacing = 10;
    auto& a = Box("A", &row.sceneObject(), {0, 0}, {40, 20});
    auto& b = Box("B", &row.sceneObject(), {0, 0}, {40, 20});
    ExpectNear(badge.CanvasRect(), {{400, 450}, {600, 550}}, "badge at 1");
    ExpectNear(icon.CanvasRect(), {{410, 470}, {470, 530}}, "icon at 1");

    root.transform.SetLocalScale(glm::vec3(3));  // the canvas's own object: no effect
    badge.sceneObject().transform.SetLocalScale({2, 2, 1});
    ExpectNear(badge.CanvasRect(), {{300, 400}, {700, 600}}, "badge about its middle");
    ExpectNear(icon.CanvasRect(), {{320, 440}, {440, 560}}, "the icon's offset and size doubled");
    ExpectNear(a.CanvasRect(), {{300, 400}, {380, 440}}, "a cell doubled");
    ExpectNear(b.CanvasRect(), {{400, 400}, {480, 440}}, "the spacing doubled");
    EXPECT_EQ(icon.CanvasScale(), glm::vec2(2));

    icon.sceneObject().transform.SetLocalScale({0.5f, 0.5f, 1});  // about its own pivot, its left middle
    ExpectNear(icon.CanvasRect(), {{320, 470}, {380, 530}}, "the icon's own scale on top");
    b.sceneObject().transform.SetLocalScale({1.5f, 1.5f, 1});  // a cell pops about its pivot, in place
    ExpectNear(b.CanvasRect(), {{400, 400}, {520, 460}}, "a popping cell");
    ExpectNear(a.CanvasRect(), {{300, 400}, {380, 440}}, "its neighbour stays");
}

TEST_F(UiLayoutTest, VerticalGroupRunsTopDownAtItsAlignment) {
    auto& column = Box("Column", nullptr, {0, 0}, {400, 1000});
    auto& group = column.sceneObject().AddComponent<VerticalLayoutGroup>();
    group.spacing = 50;
    auto& first = Box("First", &column.sceneObject(), {0, 0}, {100, 200});
    auto& second = Box("Second", &column.sceneObject(), {0, 0}, {300, 100});

    group.childAlignment = Alignment::UpperCenter;
    ExpectNear(first.CanvasRect(), {{150, 800}, {250, 1000}}, "first, upper centre");
    ExpectNear(second.CanvasRect(), {{50, 650}, {350, 750}}, "second, upper centre");

    group.childAlignment = Alignment::LowerRight;
    ExpectNear(first.CanvasRect(), {{300, 150}, {400, 350}}, "first, lower right");
    ExpectNear(second.CanvasRect(), {{100, 0}, {400, 100}}, "second, lower right");

    group.controlChildWidth = true;
    ExpectNear(second.CanvasRect(), {{0, 0}, {400, 100}}, "second fills the width");
}

TEST_F(UiLayoutTest, ElementMapsToTheWorldPointTheCameraShowsOnIt) {
    // The money counter in the top-right corner; its pivot is the screen's corner pixel.
    auto& counter = Element("Money", nullptr, {1, 1}, {1, 1}, {1, 1}, {0, 0}, {300, 100});
    CameraView camera;
    camera.position = {0, 10, -5};
    camera.verticalFieldOfView = 90;  // half height 1 at depth 1; half width 1080 / 1920 of that
    camera.screenSize = {1080, 1920};
    ExpectNear(counter.WorldPoint(camera, 2), {1.125f, 12, -3}, "corner at depth 2");

    // The camera's own screen may be another size: the point keeps its place on screen.
    camera.screenSize = {540, 960};
    ExpectNear(counter.WorldPoint(camera, 2), {1.125f, 12, -3}, "corner, camera at half size");
    // Depth stays between the clip planes, so the point is always in view.
    ExpectNear(counter.WorldPoint(camera, 0.01f), {0.16875f, 10.3f, -4.7f}, "depth below the near plane");

    // A turned camera: the screen point and depth come back from the world point.
    camera.rotation = QuatFromEuler({30, 45, 0});
    const glm::vec3 w = ScreenToWorldPoint(camera, {100, 700}, 7.5f);
    ExpectNear(WorldToScreenPoint(camera, w), {100, 700, 7.5f}, "round trip");
    EXPECT_NEAR(glm::dot(w - camera.position, camera.rotation * glm::vec3(0, 0, 1)), 7.5f, 1e-4f)
        << "depth is along the forward axis";

    camera.verticalFieldOfView = 0;
    try {
        ScreenToWorldPoint(camera, {0, 0}, 1);
        ADD_FAILURE() << "a zero field of view must be refused";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "camera view: verticalFieldOfView 0 is outside (0, 180) degrees");
    }
}

TEST_F(UiLayoutTest, AFlierEndsUnderTheElementsCentreAsTheViewCameraShowsIt) {
    auto& counter = Element("Money", nullptr, {0, 1}, {0, 1}, {0, 1}, {40, -70}, {400, 120});
    glm::vec3 p{0};
    EXPECT_FALSE(counter.FlightPoint(4, p)) << "no view camera, no point";

    SceneObject& eye = Make("Eye");
    eye.transform.SetPosition({0, 15, -15});
    eye.transform.SetRotation(QuatFromEuler({45, 0, 0}));
    Camera& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = 46;
    for (glm::vec2 window : {glm::vec2(540, 960), glm::vec2(1080, 1920), glm::vec2(900, 1200)}) {
        Screen(window);
        ASSERT_TRUE(counter.FlightPoint(4, p));
        const glm::vec3 seen = WorldToScreenPoint(camera.View(), p);
        const glm::vec2 centre = counter.ScreenRect().center();
        EXPECT_NEAR(seen.x, centre.x, 1e-2f) << window.x;
        EXPECT_NEAR(seen.y, centre.y, 1e-2f) << window.x;
        EXPECT_NEAR(seen.z, 4, 1e-4f);
    }
    // Another camera goes live: the point follows the view as it glides there, then the camera.
    SceneObject& other = Make("Other");
    other.transform.SetPosition({5, 2, 0});
    Camera& second = other.AddComponent<Camera>();
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        CameraView shown;
        ASSERT_TRUE(Camera::ShownView(shown));
        ASSERT_TRUE(counter.FlightPoint(4, p));
        EXPECT_NEAR(WorldToScreenPoint(shown, p).x, counter.ScreenRect().center().x, 1e-2f) << frame;
    }
    EXPECT_FALSE(engine.System<RenderSystem>().gliding());
    EXPECT_NEAR(WorldToScreenPoint(second.View(), p).y, counter.ScreenRect().center().y, 1e-2f);
}

TEST_F(UiLayoutTest, UnusableSizesAreRefusedWithTheirValues) {
    Screen({0, 960});
    EXPECT_EQ(engine.screenSize(), glm::ivec2(1080, 1920));
    EXPECT_EQ(log.Count(LogLevel::Error, "screen size 0 x 960 refused"), 1);

    SceneObject& bad = Make("Bad");
    bad.SetActive(false);
    bad.AddComponent<Canvas>().referenceResolution = {1080, 0};
    bad.SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Error, "/Bad:Canvas: referenceResolution [1080, 0] is not a size"), 1);
    EXPECT_FLOAT_EQ(bad.GetComponent<Canvas>()->scale(), 1.0f) << "falls back to 1080 x 1920";
}

}  // namespace
}  // namespace tide

namespace tide {
namespace {

TEST_F(UiLayoutTest, AFitterSizesItsGroupToItsCellsAndToNothingWhenEmpty) {
    Screen({1080, 1920});
    RectTransform& bar = Element("Bar", nullptr, {0, 1}, {0, 1}, {0, 1}, {40, -200}, {500, 500});
    auto& row = bar.sceneObject().AddComponent<HorizontalLayoutGroup>();
    row.spacing = 10;
    row.padding = {8, 8, 8, 8};
    auto& fit = bar.sceneObject().AddComponent<ContentSizeFitter>();
    fit.horizontalFit = fit.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    EXPECT_EQ(bar.size(), glm::vec2(0, 0)) << "an empty bar takes no room";

    RectTransform& a = Box("A", &bar.sceneObject(), {0, 0}, {100, 100});
    Box("B", &bar.sceneObject(), {0, 0}, {100, 80});
    // 8 + 100 + 10 + 100 + 8 wide, 8 + 100 + 8 tall, hanging from its top-left anchor.
    ExpectNear(bar.CanvasRect(), {{40, 1720 - 116}, {266, 1720}}, "the fitted bar");
    ExpectNear(a.CanvasRect(), {{48, 1720 - 108}, {148, 1712}}, "its first cell");

    fit.verticalFit = ContentSizeFitter::FitMode::Unconstrained;
    EXPECT_FLOAT_EQ(bar.size().y, 500) << "an axis not fitted keeps sizeDelta";
    fit.SetEnabled(false);
    EXPECT_EQ(bar.size(), glm::vec2(500, 500));
}

}  // namespace
}  // namespace tide
