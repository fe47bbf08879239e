#include "platform/ui/Button.h"

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Operation.h"
#include "platform/scene/TypeInfo.h"
#include "platform/ui/Image.h"

namespace tide {

const MethodInfo* Button::Operation(std::string& problem) const {
    return FindOperation(onClickTarget, onClickOperation, "onClickTarget", "onClickOperation", problem);
}

void Button::Awake() {
    std::string problem;
    if (!Operation(problem) && !problem.empty()) Log::Error("{}: {}", DebugName(), problem);
}

void Button::Click() {
    if (!interactable || !isLive()) return;
    std::string problem;
    if (const MethodInfo* m = Operation(problem)) {
        Component& target = *onClickTarget.get();
        Guard(target, onClickOperation.c_str(), [&] { m->call(target, {}); });
    } else if (!problem.empty()) {
        Log::Error("{}: click does nothing: {}", DebugName(), problem);
    }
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
    if (Image* image = Look()) {
        image->tint = Color{};
        image->spriteOverride.clear();
    }
}

void Button::OnPointerDown(const PointerEvent&) {
    pressed_ = interactable;
    ShowLook();
}

void Button::OnPointerUp(const PointerEvent&) {
    pressed_ = false;
    ShowLook();
}

void Button::OnPointerClick(const PointerEvent&) { Click(); }

TIDE_COMPONENT(Button)

}  // namespace tide
