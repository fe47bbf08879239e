/*
 * Sends scripted pointer input through the UI event system and checks which element gets which
 * events, and in what order. Recorder components on the boxes append to one shared list, g_log,
 * which the fixture empties at the start and Take reads and empties, so a check sees just the
 * events since the last one. Input calls such as PointerDown are acted on when Frames runs, and
 * several before one Frames fall into the same frame. Points are given in canvas units, with y up,
 * and At turns them into screen points.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

std::vector<std::string> g_log;

std::string Xy(glm::vec2 v) { return std::to_string(int(v.x)) + "," + std::to_string(int(v.y)); }

// Logs "object:event" for every pointer event it receives.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    PointerEvent last;
    bool destroySelfOnDown = false;
    bool throwOnDown = false;

    // Noted before it throws or destroys itself, so the log shows that the event did arrive.
    void OnPointerDown(const PointerEvent& e) override {
        Note("down", e);
        if (throwOnDown) throw ContentError("recorder refuses");
        if (destroySelfOnDown) Destroy(sceneObject());
    }
    void OnPointerUp(const PointerEvent& e) override { Note("up", e); }
    void OnPointerClick(const PointerEvent& e) override { Note("click", e); }
    void OnBeginDrag(const PointerEvent& e) override { Note("begin", e); }
    void OnDrag(const PointerEvent& e) override { Note("drag(" + Xy(e.delta) + ")", e); }
    void OnEndDrag(const PointerEvent& e) override { Note("end", e); }

private:
    void Note(const std::string& what, const PointerEvent& e) {
        g_log.push_back(sceneObject().name + ":" + what);
        last = e;
    }
};

// Notes, in its Update, whether a press that went down this frame was left to the game.
class JoystickProbe : public Behaviour {
public:
    std::vector<std::string> seen;
    // A frame adds at most one entry: a press that began in it, or else one still held. The frame
    // of a release adds nothing. The name after the colon is there only if the press hit an
    // element, so a bare "game" means that nothing of the UI was hit.
    void Update() override {
        const auto& ui = scene().engine().System<UiEventSystem>();
        const std::string on = ui.pressHit() ? ":" + ui.pressHit()->name : "";
        if (Input::GetPointerDown())
            seen.push_back((ui.pressConsumed() ? "ui" : "game") + on);
        else if (Input::GetPointer())
            seen.push_back((ui.pressConsumed() ? "held:ui" : "held:game") + on);
    }
};

// The default screen, 1080 x 1920 at scale 1: canvas y is 1920 minus screen y.
class UiEventsTest : public test::EngineTest {
protected:
    UiEventsTest() {
        g_log.clear();
        engine.input().SetSource(&input);
    }

    // Canvases of equal sortOrder are stacked in the order they are enabled, so the order of these
    // calls in a test matters.
    SceneObject& NewCanvas(const std::string& name, int sortOrder = 0) {
        SceneObject& o = Make(name);
        o.AddComponent<Canvas>().sortOrder = sortOrder;
        o.AddComponent<RectTransform>();
        return o;
    }
    // An image with a recorder; lowerLeft and size in canvas units, from the parent's lower-left corner.
    SceneObject& Box(const std::string& name, SceneObject& parent, glm::vec2 lowerLeft, glm::vec2 size) {
        SceneObject& o = Make(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        // With both anchors and the pivot at the lower-left corner, anchoredPosition is the place
        // of the box's own lower-left corner and sizeDelta is its full size.
        rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
        rt.anchoredPosition = lowerLeft;
        rt.sizeDelta = size;
        o.AddComponent<Image>();
        o.AddComponent<Recorder>();
        return o;
    }
    // Canvas y runs up and screen y runs down: canvas (200, 1200) is screen (200, 720).
    static glm::vec2 At(float canvasX, float canvasY) { return {canvasX, 1920 - canvasY}; }
    UiEventSystem& ui() { return engine.System<UiEventSystem>(); }
    std::string HitName(glm::vec2 p) {
        SceneObject* hit = ui().Raycast(p);
        return hit ? hit->name : "(none)";
    }
    std::vector<std::string> Take() { return std::exchange(g_log, {}); }
    void Tap(glm::vec2 p) {
        input.Tap(p);
        Frames(1);
    }

    ScriptedInput input;
};

TEST_F(UiEventsTest, TopmostElementTakesThePress) {
    SceneObject& popup = NewCanvas("Popup", 1);  // enabled first, but sorted above
    Box("Dialog", popup, {0, 1300}, {300, 200});
    SceneObject& hud = NewCanvas("Hud");
    Box("Back", hud, {0, 0}, {1080, 1920});
    SceneObject& left = Box("Left", hud, {100, 1000}, {500, 400});
    // Covers canvas x 500 to 800 and y 900 to 1050, so it lies partly under Right, whose lower
    // edge is at 1000. That gives two cases: (700, 950) is below Right and hits the kid, while
    // (550, 1050) is inside Right and hits Right.
    Box("LeftKid", left, {400, -100}, {300, 150});  // reaches outside its parent
    SceneObject& right = Box("Right", hud, {400, 1000}, {500, 400});
    Box("Badge", right, {0, 300}, {100, 100});
    SceneObject& toasts = NewCanvas("Toasts");  // same order as the hud, enabled later: above it
    Box("Toast", toasts, {800, 100}, {200, 100});

    struct Case {
        glm::vec2 point;
        const char* hit;
        const char* why;
    };
    const Case cases[] = {
        {At(200, 1200), "Left", "only the left box is there"},
        {At(550, 1200), "Right", "a later sibling is on top"},
        {At(450, 1350), "Badge", "a child is on top of its parent"},
        {At(550, 1050), "Right", "a later sibling is on top of an earlier one's children"},
        {At(700, 950), "LeftKid", "a child outside its parent still takes the press"},
        {At(250, 1350), "Dialog", "a canvas of higher sort order is on top"},
        {At(900, 150), "Toast", "of equal orders, the canvas enabled later is on top"},
        {At(50, 50), "Back", "the background takes what nothing else does"},
    };
    for (const Case& c : cases) EXPECT_EQ(HitName(c.point), c.hit) << c.why;

    Tap(At(450, 1350));
    EXPECT_EQ(Take(), (std::vector<std::string>{"Badge:down", "Badge:up", "Badge:click"}))
        << "only the topmost element hears of it";
}

TEST_F(UiEventsTest, HiddenElementsTakeNoEvents) {
    struct Case {
        const char* what;
        void (*hide)(SceneObject& front, SceneObject& canvas);
        const char* hit;
    };
    const Case cases[] = {
        {"inactive object", [](SceneObject& f, SceneObject&) { f.SetActive(false); }, "Under"},
        {"image not shown", [](SceneObject& f, SceneObject&) { f.GetComponent<Image>()->shown = false; }, "Under"},
        {"image disabled", [](SceneObject& f, SceneObject&) { f.GetComponent<Image>()->SetEnabled(false); }, "Under"},
        {"not a raycast target", [](SceneObject& f, SceneObject&) { f.GetComponent<Image>()->raycastTarget = false; },
         "Under"},
        {"canvas disabled", [](SceneObject&, SceneObject& c) { c.GetComponent<Canvas>()->SetEnabled(false); },
         "(none)"},
    };
    for (const Case& c : cases) {
        SceneObject& canvas = NewCanvas("Hud");
        Box("Under", canvas, {0, 0}, {500, 500});
        SceneObject& front = Box("Front", canvas, {0, 0}, {500, 500});
        // Shows that Front takes the press until hide is called, so the change below comes from
        // hide alone.
        ASSERT_EQ(HitName(At(250, 250)), "Front");
        c.hide(front, canvas);
        EXPECT_EQ(HitName(At(250, 250)), c.hit) << c.what;
        Tap(At(250, 250));
        const std::vector<std::string> expected =
            std::string(c.hit) == "Under" ? std::vector<std::string>{"Under:down", "Under:up", "Under:click"}
                                          : std::vector<std::string>{};
        EXPECT_EQ(Take(), expected) << c.what;
        // The old boxes have to be gone before the next round puts new ones at the same place.
        Destroy(canvas);
        Frames(1);
    }

    // A hidden image hides only itself: what it holds still takes events.
    SceneObject& canvas = NewCanvas("Hud");
    SceneObject& front = Box("Front", canvas, {0, 0}, {500, 500});
    Box("Kid", front, {100, 100}, {100, 100});
    front.GetComponent<Image>()->shown = false;
    EXPECT_EQ(HitName(At(150, 150)), "Kid");
    EXPECT_EQ(HitName(At(50, 50)), "(none)");
}

TEST_F(UiEventsTest, DragAndReleaseStayWithThePressedElement) {
    SceneObject& hud = NewCanvas("Hud");
    SceneObject& a = Box("A", hud, {100, 100}, {300, 300});
    Box("B", hud, {600, 100}, {300, 300});

    input.PointerDown(At(200, 200));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:down"}));
    EXPECT_EQ(ui().pressedElement(), &a);

    input.PointerMove(At(205, 200));  // under the drag threshold
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{}));

    input.PointerMove(At(300, 250));
    Frames(1);
    // The delta counts from the previous frame's point and not from the press: 300 - 205 = 95.
    // Moving up by 50 on the canvas gives -50, since deltas are in screen units.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:begin", "A:drag(95,-50)"}));

    input.PointerMove(At(700, 200));  // over B now
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:drag(400,50)"}));

    input.PointerUp(At(750, 200));
    Frames(1);
    // The last move, from 700 to 750, arrives in the same frame as the release, so it is still
    // sent as a drag before up and end.
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:drag(50,0)", "A:up", "A:end"}))
        << "no click: the release is over another element";
    // This is the event of "end". It still names A as pressed, while the element under the pointer
    // is B.
    const PointerEvent& e = a.GetComponent<Recorder>()->last;
    EXPECT_EQ(e.position, At(750, 200));
    EXPECT_EQ(e.pressPosition, At(200, 200));
    EXPECT_EQ(e.pressedElement.get(), &a);
    EXPECT_EQ(e.currentElement.get()->name, "B");
    EXPECT_EQ(ui().pressedElement(), nullptr);

    // Moving inside the element and back still clicks.
    input.PointerDown(At(200, 200));
    input.PointerMove(At(350, 200));
    Frames(1);
    // Only (5, 5) away from (350, 200), which stays under the drag threshold. Counted from (200,
    // 200) it would have been a drag.
    input.PointerUp(At(345, 205));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A:down", "A:up", "A:click"}))
        << "down and move in one frame: the press is at the frame's last position, so no drag";
}

TEST_F(UiEventsTest, PressOnTheUiIsConsumedBeforeTheGameUpdates) {
    SceneObject& hud = NewCanvas("Hud");
    Box("Button", hud, {0, 0}, {200, 200});
    auto& probe = Make("Joystick").AddComponent<JoystickProbe>();

    Tap(At(100, 100));
    input.PointerDown(At(800, 800));  // the play field
    Frames(1);
    input.PointerUp(At(800, 800));
    // The release and the new press share one frame, which counts as a new press with its own
    // target and not as the old one still held.
    input.PointerDown(At(50, 50));  // released and pressed again within a frame, on the button
    Frames(1);
    Frames(1);
    input.PointerUp(At(50, 50));
    Frames(1);
    Frames(1);
    // Six frames ran but only four have entries: the tap, the press on the play field, the press
    // on the button and one frame of holding it. The release frame and the one after it add
    // nothing.
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"ui:Button", "game", "ui:Button", "held:ui:Button"}));
    EXPECT_FALSE(ui().pressConsumed()) << "cleared after the release";
    EXPECT_EQ(ui().pressHit(), nullptr);

    // No pointer is down here: PointerOverUi follows the pointer's place alone. The button ends at
    // x 200, so 500 is off it, and the canvas itself does not count.
    input.PointerMove(At(100, 100));
    Frames(1);
    EXPECT_TRUE(ui().PointerOverUi());
    input.PointerMove(At(500, 100));
    Frames(1);
    EXPECT_FALSE(ui().PointerOverUi());
}

TEST_F(UiEventsTest, HandlersThatFailOrDestroyTheirElementLeaveTheSystemWorking) {
    SceneObject& hud = NewCanvas("Hud");
    Box("Faulty", hud, {0, 0}, {200, 200}).GetComponent<Recorder>()->throwOnDown = true;
    Box("Doomed", hud, {500, 0}, {200, 200}).GetComponent<Recorder>()->destroySelfOnDown = true;

    Tap(At(100, 100));
    // The exception does not end the press: it stays with the element, and up and click follow.
    EXPECT_EQ(Take(), (std::vector<std::string>{"Faulty:down", "Faulty:up", "Faulty:click"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "recorder refuses in /Hud/Faulty:Recorder.OnPointerDown"), 1);

    // The element is destroyed inside its own OnPointerDown, so the move and the release come for
    // a press whose element is gone.
    input.PointerDown(At(600, 100));
    Frames(1);
    input.PointerMove(At(650, 150));
    Frames(1);
    input.PointerUp(At(650, 150));
    Frames(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Doomed:down"})) << "nothing reaches a destroyed element";
    // Faulty is the one child left.
    EXPECT_EQ(hud.transform.childCount(), 1);
}

}  // namespace
}  // namespace tide
