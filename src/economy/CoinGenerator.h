#pragma once
// Releases coins one after another, each flying to the money counter (MoveToUI) and paying as it
// lands. Asked through Request(), or as the scene does it: `amount` (at least 1) then `create`. The
// release starts at the next physics step and reads `amount` afresh before every coin, so a request
// made while coins are still going out joins the running release instead of cutting it short.

#include "platform/reflect/TemplateRef.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class CoinGenerator : public tide::Behaviour {
public:
    tide::TemplateRef moneyPrefab;          // one coin, carrying a MoveToUI
    tide::Ref<tide::SceneObject> target;    // the UI element the coins fly to
    int amount = 0;                         // coins to release; 0 again when the release ends
    bool create = false;                    // cleared when the release starts
    float coinDelay = 0.5f;

    void FixedUpdate() override;

    // `coins` more to release: the start of a release, or more for the one under way.
    void Request(int coins);
    bool releasing() const { return releasing_; }

    template <class B>
    static void Describe(B& b) {
        b.Field("moneyPrefab", &CoinGenerator::moneyPrefab).Required();
        b.Field("target", &CoinGenerator::target);
        b.Field("amount", &CoinGenerator::amount);
        b.Field("create", &CoinGenerator::create);
        b.Field("coinDelay", &CoinGenerator::coinDelay);
    }

private:
    tide::Routine Release();
    void MakeCoin();

    bool releasing_ = false;
    bool reportedNoTarget_ = false;
    bool reportedNoFlight_ = false;
};

}  // namespace raft
