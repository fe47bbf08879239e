#include "platform/ui/Button.h"

#include <fmt/format.h>

#include "platform/log/Log.h"
#include "platform/scene/Guard.h"
#include "platform/scene/TypeInfo.h"
#include "platform/ui/Image.h"

namespace tide {

namespace {

std::string OperationNames(const TypeInfo& type) {
    std::string out;
    for (const auto& m : type.methods)
        if (m.call && m.arity == 0) out += (out.empty() ? "" : ", ") + m.name;
    return out.empty() ? "(none)" : out;
}

}  // namespace

const MethodInfo* Button::Operation(std::string& problem) const {
    Component* target = onClickTarget.get();
    if (onClickOperation.empty()) {
        if (target) problem = fmt::format("onClickTarget {} is set but onClickOperation is empty", target->DebugName());
        return nullptr;
    }
    if (!target) {
        problem = onClickTarget.WasSet() ? fmt::format("onClickTarget of '{}' is gone (destroyed)", onClickOperation)
                                         : fmt::format("onClickOperation '{}' has no onClickTarget", onClickOperation);
        return nullptr;
    }
    const MethodInfo* m = target->type().FindMethod(onClickOperation);
    if (m && m->call && m->arity == 0) return m;
    const std::string what = !m         ? fmt::format("{} has no operation '{}'", target->DebugName(), onClickOperation)
                             : !m->call ? fmt::format("'{}' of {} is a routine; a click calls an operation",
                                                      onClickOperation, target->DebugName())
                                        : fmt::format("operation '{}' of {} takes arguments; a click passes none",
                                                      onClickOperation, target->DebugName());
    problem = what + "; operations it has without arguments: " + OperationNames(target->type());
    return nullptr;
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
