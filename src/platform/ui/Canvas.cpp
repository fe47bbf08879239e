/*
 * Maps between screen pixels and canvas units with one scale for both axes. The scale is worked
 * out from the engine's screen size at each call, so no stored value can go stale when the size
 * changes. An unusable reference resolution is reported in Awake and replaced by the default
 * wherever a scale is needed.
 */
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UiEventSystem.h"

namespace tide {

namespace {
bool Usable(glm::vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y) && v.x >= 1.0f && v.y >= 1.0f; }
}  // namespace

glm::vec2 Canvas::screenSize() const { return glm::vec2(scene().engine().screenSize()); }

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference) {
    if (!Usable(reference)) reference = kDefaultReference;
    // A 1080 x 2400 screen with the default reference gives min(1, 1.25) = 1, so size() is 1080 x
    // 2400 units.
    return std::min(screen.x / reference.x, screen.y / reference.y);
}

float Canvas::scale() const { return ScaleFor(screenSize(), reference()); }

glm::vec2 Canvas::size() const { return screenSize() / scale(); }

glm::vec2 Canvas::ScreenToCanvas(glm::vec2 screenPoint) const {
    const glm::vec2 screen = screenSize();
    const float s = ScaleFor(screen, reference());
    // The flip happens in pixels, before the division, because screen.y is in pixels too.
    return {screenPoint.x / s, (screen.y - screenPoint.y) / s};
}

glm::vec2 Canvas::CanvasToScreen(glm::vec2 canvasPoint) const {
    const glm::vec2 screen = screenSize();
    const float s = ScaleFor(screen, reference());
    return {canvasPoint.x * s, screen.y - canvasPoint.y * s};
}

glm::vec2 Canvas::reference() const { return Usable(referenceResolution) ? referenceResolution : kDefaultReference; }

void Canvas::Awake() {
    if (!Usable(referenceResolution))
        Log::Error("{}: referenceResolution [{}, {}] is not a size of at least 1 x 1; using {} x {}", DebugName(),
                   referenceResolution.x, referenceResolution.y, kDefaultReference.x, kDefaultReference.y);
}

void Canvas::OnEnable() { scene().engine().System<UiEventSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
    // The lookup may find no event system, in which case there is no list to leave.
    if (auto* events = scene().engine().FindSystem<UiEventSystem>()) events->RemoveCanvas(*this);
}

TIDE_COMPONENT(Canvas)

}  // namespace tide
