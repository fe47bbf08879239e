/*
 * Fills the layers of the sea with fish and keeps a live count per layer. Createfish starts two
 * endless routines, one for common and one for special fish, which read currentLayer as they go
 * and spawn while the layer's count is below its limit. Each spawn picks a point in the layer's
 * creation area, places the fish under the layer's parent and gives it a swimmer; catches lower
 * the count again and so make room. A separate batch path, set off by the createFish flag, makes
 * fish outside these counts.
 */
#include "fish/FishManager.h"

#include <fmt/format.h>

#include "core/Saturating.h"
#include "fish/FishSwimming.h"
#include "platform/log/Log.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"
#include "progression/OnboardingManager.h"

namespace raft {

namespace {

constexpr int kSpecialStage = 3;          // raft stage from which special fish appear
constexpr float kBatchSpecialFirst = 1;   // seconds before the batch-mode timer's first special fish
constexpr float kMissingRateWait = 1;     // seconds a routine waits on a layer that has no rate

// Counters saturate: a scene can start one anywhere, and catches have no lower bound.
void Raise(int& n) { n = SaturatingAdd(n, 1); }
void Lower(int& n) { n = SaturatingAdd(n, -1); }

}  // namespace

void FishManager::Awake() {
    if (!Instance.Register(*this)) return;
}

// Layer tables may differ in length, so each lookup is checked here and callers must handle null.
// The set reported_ holds name and layer pairs, so the endless routines log a missing entry once
// rather than on every pass. The pointer leads into the vector itself and lasts only until that
// vector is resized.
template <class T>
T* FishManager::At(std::vector<T>& list, const char* name, int layer) {
    if (layer >= 0 && layer < static_cast<int>(list.size())) return &list[static_cast<std::size_t>(layer)];
    if (reported_.emplace(name, layer).second)
        tide::Log::Error("{}: {} has {} entries; layer {} has none, so nothing is made there", DebugName(), name,
                         list.size(), layer);
    return nullptr;
}

// A missing rate still gives a wait of one second, which keeps the endless loops from spinning
// without a pause.
float FishManager::Rate(std::vector<int>& rates, const char* name, int layer) {
    const int* rate = At(rates, name, layer);
    return rate ? static_cast<float>(*rate) : kMissingRateWait;
}

// Before the first unlock only the single onboarding fish is made here; the spawning routines wait
// for a call to Createfish.
void FishManager::Start() {
    if (OnboardingManager::Instance->lvlOfUnlock < 1)
        CreateOnBoardFish();
    else
        Createfish(0);
}

// Both old routines stop first, so two pairs never spawn side by side. The layer is set before the
// new ones start because they read it.
void FishManager::Createfish(int layer) {
    StopRoutine(common_);
    StopRoutine(special_);
    currentLayer = layer;
    common_ = StartRoutine(CreateCommonfish());
    special_ = StartRoutine(CreateSpecialfish());
}

// The box is handed back along with the point because the swimmer later wanders within it. Only x
// and y come from the area; depth is zPosition. On false, box and point are left unset and must
// not be used.
bool FishManager::SpawnPoint(int layer, tide::Bounds& box, glm::vec3& point) {
    tide::Ref<tide::SceneObject>* area = At(fishCreationAreas, "fishCreationAreas", layer);
    if (!area) return false;
    const tide::Renderer* renderer = (*area)->GetComponent<tide::Renderer>();
    if (!renderer) {
        if (reported_.emplace("renderer", layer).second)
            tide::Log::Error("{}: the creation area {} of layer {} has no renderer to give its bounds", DebugName(),
                             (*area)->name, layer);
        return false;
    }
    box = renderer->bounds();
    tide::Random& random = tide::Random::Default();
    const float x = random.Range(box.min().x, box.max().x);
    const float y = random.Range(box.min().y, box.max().y);
    randomPosition = {x, y};
    point = {x, y, zPosition};
    return true;
}

tide::SceneObject* FishManager::Place(const tide::TemplateRef& tmpl, const glm::vec3& point, int parentLayer) {
    // The parent is looked up before the fish is made, so a layer without one leaves no stray fish
    // behind.
    tide::Ref<tide::SceneObject>* parent = At(fishParents, "fishParents", parentLayer);
    if (!parent) return nullptr;
    tide::Transform& under = (*parent)->transform;
    tide::SceneObject& fish = tide::Instantiate(tmpl, point, glm::quat(1, 0, 0, 0));
    fishes.emplace_back(fish);
    fish.transform.SetForward({1, 0, 0});
    fish.transform.SetParent(&under, true);
    return &fish;
}

void FishManager::GiveSwimmer(tide::SceneObject& fish, const tide::Bounds& box) {
    FishSwimming& swim = fish.AddComponent<FishSwimming>();
    swim.min = {box.min().x, box.min().y};
    swim.max = {box.max().x, box.max().y};
    // It wanders in the plane it was made in: the submarine moves in that plane, and a fish that
    // drifted out of it could never be caught (nor, for a special fish, ever make room for another).
    swim.zPosition = zPosition;
}

// Makes a fish without counting it or giving it a swimmer; SpawnSwimmer adds both.
tide::SceneObject* FishManager::Spawn(const tide::TemplateRef& tmpl, int layer, tide::Bounds& box) {
    glm::vec3 point;
    return SpawnPoint(layer, box, point) ? Place(tmpl, point, layer) : nullptr;
}

bool FishManager::SpawnSwimmer(const tide::TemplateRef& tmpl, int layer, int& live) {
    tide::Bounds box;
    tide::SceneObject* fish = Spawn(tmpl, layer, box);
    if (!fish) return false;
    // Raised only once the fish exists, so a failed spawn takes up no room.
    Raise(live);
    GiveSwimmer(*fish, box);
    return true;
}

// Walks the layer's templates in order, making at most one fish of each per round, with a wait
// after each. With a limit of 5, 3 alive and templates A and B, it makes A (4), waits, makes B
// (5), waits, and then only waits until a catch lowers the count.
tide::Routine FishManager::CreateCommonfish() {
    for (;;) {
        // Each step reads the layer afresh: a fish area touched by the drill redirects the routine.
        const int* count = At(commonfishCurrently, "commonfishCurrently", currentLayer);
        const int* most = At(commonfishSpawnMax, "commonfishSpawnMax", currentLayer);
        if (count && most && *count < *most) {
            for (std::size_t i = 0;; ++i) {
                // Held for this step so that the template, count and rate belong to one layer even
                // if currentLayer changes during the wait. The pointers are fetched again on each
                // step and not used after it.
                const int layer = currentLayer;
                FishLayer* fishLayer = At(fishLayers, "fishLayers", layer);
                if (!fishLayer || i >= fishLayer->commonFish.size()) break;
                const tide::TemplateRef tmpl = fishLayer->commonFish[i];
                int* live = At(commonfishCurrently, "commonfishCurrently", layer);
                const int* max = At(commonfishSpawnMax, "commonfishSpawnMax", layer);
                // Skipping without a wait is fine here, since i still advances and the list ends.
                if (!tmpl || !live || !max || *live >= *max) continue;
                if (!SpawnSwimmer(tmpl, layer, *live)) continue;
                co_await tide::Seconds{Rate(commonfishSpawnRate, "commonfishSpawnRate", layer)};
            }
        }
        co_await tide::Seconds{Rate(commonfishSpawnRate, "commonfishSpawnRate", currentLayer)};
    }
}

tide::Routine FishManager::CreateSpecialfish() {
    for (;;) {
        // The wait stands at the top so that every continue below passes through it again. It also
        // means that no special fish appears the moment a layer is entered.
        co_await tide::Seconds{Rate(specialfishSpawnRate, "specialfishSpawnRate", currentLayer)};
        const int layer = currentLayer;
        int* live = At(specialfishCurrently, "specialfishCurrently", layer);
        FishLayer* fishLayer = At(fishLayers, "fishLayers", layer);
        // The count is kept per layer, but the limit is one number shared by all layers.
        if (!live || !fishLayer || *live >= specialfishSpawnMax) continue;
        if (OnboardingManager::Instance->lvlOfUnlock < kSpecialStage || !fishLayer->specialFish) continue;
        SpawnSwimmer(fishLayer->specialFish, layer, *live);
    }
}

// The onboarding fish gets no swimmer. It is counted on the current layer, so it takes one of that
// layer's common places.
void FishManager::CreateOnBoardFish() {
    const int layer = currentLayer;
    tide::Bounds box;
    glm::vec3 point;
    if (!SpawnPoint(layer, box, point)) return;
    // The onboarding fish always lives under the first layer's parent.
    if (!Place(OnBoardFish, point, 0)) return;
    if (int* live = At(commonfishCurrently, "commonfishCurrently", layer)) Raise(*live);
}

// createFish works as a one-shot switch, cleared before anything else so that one setting gives
// one batch. With 3 duplicates and 4 usable templates it makes up to 12 fish, none of them counted
// or given a swimmer.
void FishManager::Update() {
    if (!createFish) return;
    createFish = false;
    const int layer = currentLayer;
    FishLayer* fishLayer = At(fishLayers, "fishLayers", layer);
    if (!fishLayer) return;
    // Copies, so nothing made below can pull the table from under the loop.
    const std::vector<tide::TemplateRef> common = fishLayer->commonFish;
    const int duplicates = fishLayer->commonDuplicates;
    const bool hasSpecial = static_cast<bool>(fishLayer->specialFish);
    for (int d = 0; d < duplicates; ++d) {
        for (const tide::TemplateRef& tmpl : common) {
            tide::Bounds box;
            if (tmpl) Spawn(tmpl, layer, box);
        }
    }
    // The method is called by its name as text, so renaming CreateFishIn means changing this
    // string too.
    if (hasSpecial) CallRepeating("CreateFishIn", kBatchSpecialFirst, addSpecialFishAfter);
}

// Reads the layer at each call, so the repeating timer follows a change of layer.
void FishManager::CreateFishIn() {
    const int layer = currentLayer;
    FishLayer* fishLayer = At(fishLayers, "fishLayers", layer);
    if (!fishLayer || !fishLayer->specialFish) return;
    tide::Bounds box;
    Spawn(fishLayer->specialFish, layer, box);
}

// Frees a place on the layer that is current at the time of the catch: 5 of 5 becomes 4, and the
// common routine may spawn again on its next pass.
void FishManager::SetCommonfishCount() {
    if (int* live = At(commonfishCurrently, "commonfishCurrently", currentLayer)) Lower(*live);
}

void FishManager::SetSpecialfishCount() {
    if (int* live = At(specialfishCurrently, "specialfishCurrently", currentLayer)) Lower(*live);
}

TIDE_COMPONENT(FishManager)

}  // namespace raft
