/*
 * Start sets two things going side by side: the Flight routine, which moves the coin, and a tween,
 * which scales it. Only Flight decides when the coin lands, and it ends in Arrive, which pays and
 * then destroys the object.
 */
#include "economy/MoveToUI.h"

#include <algorithm>

#include "economy/CoinsManager.h"
#include "economy/MainManager.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void MoveToUI::Start() {
    StartRoutine(Flight());
    grow_ = tide::Tweens().Scale(sceneObject(), newScale, 0.5f);
}

glm::vec3 MoveToUI::Goal(const glm::vec3& otherwise) const {
    // Without a counter or a camera the coin pays where it stands: the money is never lost.
    glm::vec3 goal = otherwise;
    if (const tide::RectTransform* r = targetRect.get()) r->FlightPoint(targetDepth, goal);
    return goal;
}

tide::Routine MoveToUI::Flight() {
    const glm::vec3 start = transform().position();
    float p = 0;
    for (;;) {
        // Each position is worked out from the fixed start, not from the last position, so a goal
        // that moves between frames adds no drift. At speed 5, a 0.02 second frame adds 0.1 to p.
        transform().SetPosition(start + (Goal(start) - start) * std::clamp(p, 0.0f, 1.0f));
        co_await tide::NextFrame{};
        p += tide::Time::deltaTime() * speed;
        if (p > 1) break;
    }
    Arrive();
}

void MoveToUI::Arrive() {
    tide::Log::Info("Completed Tween");
    const int worth = CoinsManager::Instance->amountDivider;
    MainManager::Instance->AddMoney(worth);
    MainManager::Instance->UpdateMoneyUI();
    // Listeners run after the balance has changed and before the coin is destroyed.
    if (!Landed.Empty())
        if (tide::RectTransform* r = targetRect.get()) Landed(*r, worth);
    tide::Destroy(sceneObject());
}

TIDE_COMPONENT(MoveToUI)

}  // namespace raft
