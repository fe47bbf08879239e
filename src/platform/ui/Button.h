#pragma once
// A control that does something when clicked. A click (press and release over the button, see
// UiEventSystem.h) on an interactable, enabled button calls the operation named onClickOperation on
// onClickTarget (declared with b.Method in the target type's Describe, taking no arguments), then
// the onClick listeners. Scene files wire it:
//
//   {"type": "Button", "onClickTarget": "@/Hud/UpgradePanel:UpgradePanel", "onClickOperation": "Open"}
//
// The look goes on an Image (targetImage, or the one on the button's own object): its colour is
// tinted by normalColor, pressedColor while held, or disabledColor when not interactable, and
// pressedSprite, when set, shows while held. The image's own colour and sprite stay as authored.
// pressedScale shrinks the button's object to that share of its size while held (a quick tween), and
// lets it spring back on release; 1 leaves the size alone.
// Wiring mistakes (an operation that is not there, a target without an operation) are reported when
// the button wakes and again on each click, which then does nothing.

#include <string>

#include <glm/vec3.hpp>

#include "platform/anim/Tween.h"
#include "platform/reflect/Color.h"
#include "platform/runtime/Signal.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEvent.h"

namespace tide {

class Image;
struct MethodInfo;

class Button : public Behaviour, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    bool interactable = true;
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::string pressedSprite;
    Ref<Image> targetImage;
    Ref<Component> onClickTarget;
    std::string onClickOperation;
    float pressedScale = 1;
    std::string clickSound;  // a sound of the bank played on each click, if set

    template <class B>
    static void Describe(B& b) {
        b.Field("interactable", &Button::interactable);
        b.Field("normalColor", &Button::normalColor);
        b.Field("pressedColor", &Button::pressedColor);
        b.Field("disabledColor", &Button::disabledColor);
        b.Field("pressedSprite", &Button::pressedSprite);
        b.Field("targetImage", &Button::targetImage);
        b.Field("onClickTarget", &Button::onClickTarget);
        b.Field("onClickOperation", &Button::onClickOperation);
        b.Field("pressedScale", &Button::pressedScale);
        b.Field("clickSound", &Button::clickSound);
        b.Method("Click", &Button::Click);
    }

    // Called after the operation on every click.
    Signal<> onClick;

    // Changes interactable and shows it at once (setting the field shows at the next press).
    void SetInteractable(bool value);
    bool pressed() const { return pressed_; }
    // What a click does, callable by code and by name; nothing when not interactable.
    void Click();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerClick(const PointerEvent& e) override;

private:
    // The operation to call, or null with `problem` saying why not.
    const MethodInfo* Operation(std::string& problem) const;
    Image* Look() const;
    void ShowLook();
    void Squeeze(bool down);

    bool pressed_ = false;
    glm::vec3 restScale_{1};
    Tween squeeze_;
};

}  // namespace tide
