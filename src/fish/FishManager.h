#pragma once
// Keeps the sea stocked. For the current depth layer it makes fish from the layer's templates at random
// points of the layer's creation area, up to a per-layer maximum and at a per-layer rate, and from raft
// stage 3 on a rarer special fish too. While the raft is at stage 0 it makes the single onboarding fish
// instead. A catch lowers the current layer's count, so the spawner replaces the fish.
//
// The per-layer lists are indexed by layer number. A layer number outside one of them is a content
// error: it is logged (once per list and number) and that step is skipped, and the stocking routines
// keep waiting, so they carry on when the layer becomes a valid one again.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "core/SharedInstance.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/render/Bounds.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class FishManager : public tide::Behaviour {
public:
    // One depth layer's fish.
    struct FishLayer {
        int commonDuplicates = 1;  // copies of each common template a batch spawn makes
        std::vector<tide::TemplateRef> commonFish;  // in spawn order; entries may be empty
        tide::TemplateRef specialFish;              // may be empty

        template <class B>
        static void Describe(B& b) {
            b.Field("commonDuplicates", &FishLayer::commonDuplicates);
            b.Field("commonFish", &FishLayer::commonFish);
            b.Field("specialFish", &FishLayer::specialFish);
        }
    };

    static inline SharedInstance<FishManager> Instance;

    std::vector<FishLayer> fishLayers;
    int currentLayer = 1;
    glm::vec2 randomPosition{0};
    float zPosition = 0;
    float addSpecialFishAfter = 30;  // seconds, the batch-mode special-fish period
    bool createFish = false;         // one-shot batch spawn request, set in the scene
    std::vector<tide::Ref<tide::SceneObject>> fishes;  // every fish made, in creation order
    std::vector<tide::Ref<tide::SceneObject>> fishCreationAreas;  // per layer; a renderer's bounds
    std::vector<tide::Ref<tide::SceneObject>> fishParents;        // per layer
    bool moveFish = false;
    tide::TemplateRef OnBoardFish;
    std::vector<int> commonfishSpawnRate;   // per layer, whole seconds
    std::vector<int> specialfishSpawnRate;  // per layer, whole seconds
    std::vector<int> commonfishSpawnMax;    // per layer
    std::vector<int> commonfishCurrently;   // per layer, live common fish counted here
    std::vector<int> specialfishCurrently;  // per layer, live special fish counted here
    int specialfishSpawnMax = 1;            // in any one layer

    void Awake() override;
    void Start() override;
    void Update() override;

    // (Re)starts stocking `layer`: at most one common and one special routine ever run.
    void Createfish(int layer);
    // A catch: one fish fewer in the current layer. No lower bound.
    void SetCommonfishCount();
    void SetSpecialfishCount();
    // Called only by the batch-mode timer.
    void CreateFishIn();

    template <class B>
    static void Describe(B& b) {
        b.Field("fishLayers", &FishManager::fishLayers);
        b.Field("currentLayer", &FishManager::currentLayer);
        b.Field("randomPosition", &FishManager::randomPosition);
        b.Field("zPosition", &FishManager::zPosition);
        b.Field("addSpecialFishAfter", &FishManager::addSpecialFishAfter);
        b.Field("createFish", &FishManager::createFish);
        b.Field("fishes", &FishManager::fishes);
        b.Field("fishCreationAreas", &FishManager::fishCreationAreas);
        b.Field("fishParents", &FishManager::fishParents);
        b.Field("moveFish", &FishManager::moveFish);
        b.Field("OnBoardFish", &FishManager::OnBoardFish).Required();
        b.Field("commonfishSpawnRate", &FishManager::commonfishSpawnRate);
        b.Field("specialfishSpawnRate", &FishManager::specialfishSpawnRate);
        b.Field("commonfishSpawnMax", &FishManager::commonfishSpawnMax);
        b.Field("commonfishCurrently", &FishManager::commonfishCurrently);
        b.Field("specialfishCurrently", &FishManager::specialfishCurrently);
        b.Field("specialfishSpawnMax", &FishManager::specialfishSpawnMax);
        b.Method("Createfish", &FishManager::Createfish);
        b.Method("SetCommonfishCount", &FishManager::SetCommonfishCount);
        b.Method("SetSpecialfishCount", &FishManager::SetSpecialfishCount);
        b.Method("CreateFishIn", &FishManager::CreateFishIn);
    }

private:
    tide::Routine CreateCommonfish();
    tide::Routine CreateSpecialfish();
    void CreateOnBoardFish();

    // The creation area's world box for `layer`, with a fresh random point in it stored in randomPosition.
    bool SpawnPoint(int layer, tide::Bounds& box, glm::vec3& point);
    // A copy of `tmpl` at `point`, facing +x, under `parentLayer`'s fish parent; null when it cannot be.
    tide::SceneObject* Place(const tide::TemplateRef& tmpl, const glm::vec3& point, int parentLayer);
    void GiveSwimmer(tide::SceneObject& fish, const tide::Bounds& box);
    // A copy of `tmpl` at a random point of the layer's area, under the layer's fish parent (`box` is
    // the area); null when the layer's lists cannot place one.
    tide::SceneObject* Spawn(const tide::TemplateRef& tmpl, int layer, tide::Bounds& box);
    // The same, counted in `live` and given a swimmer; false when nothing was made.
    bool SpawnSwimmer(const tide::TemplateRef& tmpl, int layer, int& live);
    // The entry of a per-layer list, or null with a logged error naming the list and the layer.
    template <class T>
    T* At(std::vector<T>& list, const char* name, int layer);
    // The wait of a stocking routine: the layer's rate, or one second when the layer has none.
    float Rate(std::vector<int>& rates, const char* name, int layer);

    tide::RoutineHandle common_, special_;
    std::set<std::pair<std::string, int>> reported_;
};

}  // namespace raft
