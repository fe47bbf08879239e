/*
 * Turns pointer events into a call of the wired operation and a look painted on an Image. The down
 * and up handlers keep pressed_ and then call ShowLook, which works out tint and sprite afresh
 * from pressed_, interactable and liveness. The object's scale is handled apart from that, by a
 * tween that Squeeze starts and OnDisable cuts short.
 */
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Button.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Audio.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Operation.h"
#include "platform/scene/TypeInfo.h"
#include "platform/ui/Image.h"

namespace tide {

const MethodInfo* Button::Operation(std::string& problem) const {
    return FindOperation(onClickTarget, onClickOperation, "onClickTarget", "onClickOperation", problem);
}

// A null result with an empty problem is passed over in silence, here and in Click.
void Button::Awake() {
    std::string problem;
    if (!Operation(problem) && !problem.empty()) Log::Error("{}: {}", DebugName(), problem);
}

void Button::Click() {
    if (!interactable || !isLive()) return;
    if (!clickSound.empty()) Audio::Current().Play(clickSound);
    std::string problem;
    if (const MethodInfo* m = Operation(problem)) {
        Component& target = *onClickTarget.get();
        Guard(target, onClickOperation.c_str(), [&] { m->call(target, {}); });
    } else if (!problem.empty()) {
        Log::Error("{}: click does nothing: {}", DebugName(), problem);
    }
    // Listeners run whether or not an operation was found.
    if (!onClick.Empty()) onClick();
}

void Button::SetInteractable(bool value) {
    interactable = value;
    if (!value) pressed_ = false;
    ShowLook();
}

Image* Button::Look() const {
    if (Image* i = targetImage.get()) return i;
    return GetComponent<Image>();
}

void Button::ShowLook() {
    Image* image = Look();
    if (!image) return;
    const bool down = pressed_ && interactable && isLive();
    image->tint = !interactable ? disabledColor : down ? pressedColor : normalColor;
    image->spriteOverride = down ? pressedSprite : std::string();
}

void Button::OnEnable() { ShowLook(); }

void Button::OnDisable() {
    pressed_ = false;
    // Shown again at its own size, not caught half-squeezed.
    if (squeeze_) {
        squeeze_.Kill();
        transform().SetLocalScale(restScale_);
    }
    if (Image* image = Look()) {
        // Back to the tint a Graphic starts with.
        image->tint = Color{};
        image->spriteOverride.clear();
    }
}

void Button::OnPointerDown(const PointerEvent&) {
    // A press on a button that is not interactable leaves this false, so the release starts no
    // tween either.
    pressed_ = interactable;
    ShowLook();
    if (pressed_) Squeeze(true);
}

void Button::OnPointerUp(const PointerEvent&) {
    const bool was = pressed_;
    pressed_ = false;
    ShowLook();
    if (was) Squeeze(false);
}

void Button::Squeeze(bool down) {
    if (pressedScale == 1 || !std::isfinite(pressedScale)) return;
    // The rest size is read only while no tween is held. Read midway through a spring back, say at
    // 0.95 of a rest size of 1, it would become the new rest size, and quick presses would change
    // the button's size for good.
    if (down && !squeeze_) restScale_ = transform().localScale();
    squeeze_.Kill();
    squeeze_ = Tweens().Scale(sceneObject(), down ? restScale_ * pressedScale : restScale_, down ? 0.06f : 0.12f);
    squeeze_.SetEase(down ? Ease::OutQuad : Ease::OutBack);
}

void Button::OnPointerClick(const PointerEvent&) { Click(); }

TIDE_COMPONENT(Button)

}  // namespace tide
