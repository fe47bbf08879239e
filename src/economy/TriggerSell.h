#pragma once
// On the walking character: recognises the raft's stations by the name of the trigger volume it walks
// into, and calls the economy. Every name that matches acts; leaving a station does nothing.

#include <string>

#include "platform/scene/Component.h"

namespace raft {

class TriggerSell : public tide::Behaviour {
public:
    std::string sellName = "SellTrigger";
    std::string upgradeName = "UpgradeTrigger";
    std::string coinName = "CoinTrigger";
    std::string aquariumName = "AquariumTrigger";

    void OnTriggerEnter(tide::Collider& other) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("sellName", &TriggerSell::sellName);
        b.Field("upgradeName", &TriggerSell::upgradeName);
        b.Field("coinName", &TriggerSell::coinName);
        b.Field("aquariumName", &TriggerSell::aquariumName);
    }
};

}  // namespace raft
