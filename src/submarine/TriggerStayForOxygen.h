#pragma once
// The submarine's oxygen zone. While an algae object stays in the volume a refill timer runs once
// (`hasStarted` stays set after it ends, until the algae leaves); while the underwater area is in the
// volume MainManager's `isUnderwater` is set. Objects are recognised by exact name.
//
// Switching the volume off counts as both leaving: the engine sends no exit to a volume whose own object
// goes inactive, and the next dive would otherwise find the timer blocked and the flag still set.

#include <string>

#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"

namespace raft {

class TriggerStayForOxygen : public tide::Behaviour {
public:
    float getOxygenIn = 1;
    std::string algaeName = "algae";
    std::string underwaterArea = "underwaterArea";
    bool hasStarted = false;

    void OnTriggerStay(tide::Collider& other) override;
    void OnTriggerExit(tide::Collider& other) override;
    void OnDisable() override;

    template <class B>
    static void Describe(B& b) {
        b.Field("getOxygenIn", &TriggerStayForOxygen::getOxygenIn);
        b.Field("algaeName", &TriggerStayForOxygen::algaeName);
        b.Field("underwaterArea", &TriggerStayForOxygen::underwaterArea);
        b.Field("hasStarted", &TriggerStayForOxygen::hasStarted);
    }

private:
    tide::Routine GetOxygen();
    void StopRefill();
    void SetUnderwater(bool underwater);

    tide::RoutineHandle refill_;
    bool areaInside_ = false;
    bool reportedNoManager_ = false;
};

}  // namespace raft
