/*
 * Drives a button built from scene text with scripted touches and checks what it calls, how it
 * looks and what it logs. ShopScene writes the scene, Load reads it and keeps pointers to the
 * shop, the button and its image, and Tap runs one frame for a whole press and release. A click
 * passes from the caption, which the pointer hits, to the button, then to the operation named in
 * the scene and to the onClick listeners. A test has to call Load before it uses those pointers.
 */
#include <gtest/gtest.h>

#include "platform/scene/TypeBuilder.h"
#include "platform/services/Audio.h"
#include "platform/services/Synth.h"

#include <string>

#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/reflect/SceneFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"
#include "support/EngineFixture.h"

namespace tide {

// A scene component with operations a button can name.
class UiShop : public Behaviour {
public:
    int bought = 0;
    void Buy() { ++bought; }
    void BuyMany(int n) { bought += n; }
    void Fail() { throw ContentError("the till is stuck"); }
    template <class B>
    static void Describe(B& b) {
        // The string is what onClickOperation names in the scene text. BuyMany is listed too, so
        // that naming an operation with arguments can be told apart from naming one that does not
        // exist.
        b.Method("Buy", &UiShop::Buy);
        b.Method("BuyMany", &UiShop::BuyMany);
        b.Method("Fail", &UiShop::Fail);
    }
};
TIDE_COMPONENT(UiShop)

namespace {

// A 400 x 200 button in the middle of a 1080 x 1920 screen, with a caption over all of it.
std::string ShopScene(const std::string& buttonFields) {
    // buttonFields goes inside the Button's braces and needs no comma of its own: one is added
    // before it, and left out when there are no fields, since JSON allows no trailing comma.
    return R"({"objects": [{"name": "Hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
      "children": [
        {"name": "Shop", "components": [{"type": "UiShop"}]},
        {"name": "BuyButton", "components": [
           {"type": "RectTransform", "sizeDelta": [400, 200]},
           {"type": "Image", "color": "#3080ff", "sprite": "button", "cornerRadius": 24},
           {"type": "Button", "pressedColor": [0.5, 0.5, 0.5], "pressedSprite": "button_down")" +
           (buttonFields.empty() ? "" : ", " + buttonFields) + R"(}],
         "children": [{"name": "Caption", "components": [
           {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
           {"type": "Label", "text": "Buy", "fontSize": 60, "bold": true, "raycastTarget": true}]}]}]}]})";
}

const std::string kWired = R"("onClickTarget": "@/Hud/Shop:UiShop", "onClickOperation": "Buy")";
// Half of 1080 and of 1920. The button reaches 200 to either side of it, from x 340 to 740, so the
// tests use x 790 as a point beside it.
constexpr glm::vec2 kCentre{540, 960};

class UiButtonTest : public test::EngineTest {
protected:
    UiButtonTest() { engine.input().SetSource(&input); }

    // The objects are looked up by path, so a Hud from an earlier Load has to be destroyed first.
    void Load(const std::string& buttonFields) {
        const SceneLoadResult r = SceneFile::LoadText(ShopScene(buttonFields), scene(), "shop.json");
        ASSERT_TRUE(r.ok()) << r.Report();
        shop = scene().Find("/Hud/Shop")->GetComponent<UiShop>();
        button = scene().Find("/Hud/BuyButton")->GetComponent<Button>();
        image = scene().Find("/Hud/BuyButton")->GetComponent<Image>();
    }
    void Tap(glm::vec2 p) {
        input.Tap(p);
        Frames(1);
    }

    ScriptedInput input;
    UiShop* shop = nullptr;
    Button* button = nullptr;
    Image* image = nullptr;
};

TEST_F(UiButtonTest, ClickCallsTheOperationNamedInTheSceneFile) {
    Load(kWired);
    const Label& caption = *scene().Find("/Hud/BuyButton/Caption")->GetComponent<Label>();
    EXPECT_EQ(caption.text, "Buy");
    EXPECT_TRUE(caption.bold);
    EXPECT_EQ(image->cornerRadius, 24);
    int heard = 0;
    (void)button->onClick.Add([&] { ++heard; });

    Tap(kCentre);  // lands on the caption, which passes it to the button
    EXPECT_EQ(scene().engine().System<UiEventSystem>().Raycast(kCentre)->name, "Caption");
    EXPECT_EQ(shop->bought, 1);
    EXPECT_EQ(heard, 1);

    Tap({540 + 250, 960});  // beside the button
    EXPECT_EQ(shop->bought, 1);

    input.PointerDown(kCentre);
    Frames(1);
    input.PointerUp({540 + 250, 960});  // released off the button
    Frames(1);
    EXPECT_EQ(shop->bought, 1);
    EXPECT_TRUE(log.Lines(LogLevel::Error).empty());
}

TEST_F(UiButtonTest, LooksFollowPressAndInteractable) {
    Load(kWired);
    // The scene gives pressedColor only three numbers, and its alpha comes out as 1. It sets no
    // disabled colour, so the last value is the button's own default.
    const Color normal{1, 1, 1, 1}, pressed{0.5f, 0.5f, 0.5f, 1}, disabled{0.78f, 0.78f, 0.78f, 0.5f};
    EXPECT_EQ(image->tint, normal);
    EXPECT_EQ(image->DrawSprite(), "button");

    input.PointerDown(kCentre);
    Frames(1);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(image->tint, pressed);
    EXPECT_EQ(image->DrawSprite(), "button_down");
    input.PointerUp(kCentre);
    Frames(1);
    EXPECT_EQ(image->tint, normal);
    EXPECT_EQ(image->DrawSprite(), "button");
    EXPECT_EQ(image->color, (Color{0x30 / 255.0f, 0x80 / 255.0f, 1, 1})) << "the authored colour stays";

    button->SetInteractable(false);
    // No frame runs between the call and this check: the new tint is applied at once.
    EXPECT_EQ(image->tint, disabled);
    Tap(kCentre);
    EXPECT_EQ(shop->bought, 1) << "a button that is not interactable does nothing";
    EXPECT_EQ(image->tint, disabled);

    // Made interactable again first, so that only the disabled component can stop the next tap.
    button->SetInteractable(true);
    button->SetEnabled(false);
    Tap(kCentre);
    EXPECT_EQ(shop->bought, 1) << "nor does a disabled one";
    EXPECT_EQ(image->tint, normal);
}

TEST_F(UiButtonTest, APressedButtonShrinksAndSpringsBackToItsOwnSize) {
    Load(kWired);
    button->pressedScale = 0.9f;
    Transform& t = button->transform();
    // The own scale is 2 and not 1, to show that pressedScale multiplies it: 2 * 0.9 = 1.8.
    t.SetLocalScale({2, 2, 2});
    input.PointerDown(kCentre);
    Frames(10);
    EXPECT_NEAR(t.localScale().x, 1.8f, 1e-5f);
    input.PointerUp(kCentre);
    Frames(20);
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-5f);
    EXPECT_EQ(shop->bought, 1);

    // A click sound plays with each click.
    SoundBank bank;
    bank.Add("button", Synthesize({}));
    SoundLog sounds;
    Audio audio;
    audio.SetBank(&bank);
    audio.SetOutput(&sounds);
    Audio::SetCurrent(&audio);
    button->clickSound = "button";
    Tap(kCentre);
    Frames(20);
    EXPECT_EQ(sounds.Count("button"), 1);
    // Unset before audio, a local, goes out of scope, or the static setting would keep pointing at
    // it.
    Audio::SetCurrent(nullptr);

    // Put away while held: it comes back at its own size.
    input.PointerDown(kCentre);
    Frames(2);
    // If the button took its scale on return as its own, the part-way shrunken size would stick
    // and x would end below 2.
    button->sceneObject().SetActive(false);
    button->sceneObject().SetActive(true);
    Frames(20);
    EXPECT_NEAR(t.localScale().x, 2.0f, 1e-5f);
}

TEST_F(UiButtonTest, WiringMistakesAreReportedOnWakeAndOnClick) {
    struct Case {
        std::string fields;
        std::string problem;
    };
    const Case cases[] = {
        {R"("onClickTarget": "@/Hud/Shop:UiShop", "onClickOperation": "Buyy")",
         "/Hud/Shop:UiShop has no operation 'Buyy'; operations it has without arguments: Buy, Fail"},
        {R"("onClickTarget": "@/Hud/Shop:UiShop", "onClickOperation": "BuyMany")",
         "operation 'BuyMany' of /Hud/Shop:UiShop takes arguments; none are passed; operations it has without "
         "arguments: Buy, Fail"},
        {R"("onClickOperation": "Buy")", "onClickOperation 'Buy' has no onClickTarget"},
        {R"("onClickTarget": "@/Hud/Shop:UiShop")",
         "onClickTarget /Hud/Shop:UiShop is set but onClickOperation is empty"},
    };
    for (const Case& c : cases) {
        // Each round starts with an empty log, because the check after Load compares all error
        // lines: there is one, written before any frame has run.
        log.Clear();
        Load(c.fields);
        EXPECT_EQ(log.Lines(LogLevel::Error), (std::vector<std::string>{"/Hud/BuyButton:Button: " + c.problem}));
        Tap(kCentre);
        EXPECT_EQ(log.Count(LogLevel::Error, "/Hud/BuyButton:Button: click does nothing: " + c.problem), 1);
        EXPECT_EQ(shop->bought, 0);
        Destroy(*scene().Find("/Hud"));
        Frames(1);
    }

    // An operation that fails is logged with the target and the operation; the listeners still hear the click.
    log.Clear();
    Load(R"("onClickTarget": "@/Hud/Shop:UiShop", "onClickOperation": "Fail")");
    int heard = 0;
    (void)button->onClick.Add([&] { ++heard; });
    Tap(kCentre);
    // The text of the exception comes first, then the target's path and the operation. This is the
    // only error line, and the exception does not stop the listener below.
    EXPECT_EQ(log.Lines(LogLevel::Error), (std::vector<std::string>{"the till is stuck in /Hud/Shop:UiShop.Fail"}));
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace tide
