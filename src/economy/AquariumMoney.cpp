#include "economy/AquariumMoney.h"

#include "core/Saturating.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

namespace {
constexpr float kFirstBuildAfter = 10;  // seconds from creation to the first build
}

void AquariumMoney::Awake() {
    if (!Instance.Register(*this)) return;
    CallRepeating("CollectMoney", kFirstBuildAfter, collectMoneyIn);
}

void AquariumMoney::CollectMoney() {
    if (fishesInAquarium.empty()) return;
    int sum = 0;
    for (int m : moneyAmounts) sum = SaturatingAdd(sum, m);
    amount_ = moneyAmounts.empty() ? 1 : sum;
    // The bound is read afresh at every step, as the list may change meanwhile.
    const auto bound = [&] {
        return static_cast<long long>(amount_) * static_cast<long long>(fishesInAquarium.size());
    };
    for (long long i = 0; i < bound(); ++i) {
        if (AddModel(static_cast<int>(i))) continue;
        AddWorth(bound() - i - 1);  // past the cap: the rest is worth only
        break;
    }
    EndBuild();
}

TIDE_COMPONENT(AquariumMoney)

}  // namespace raft
