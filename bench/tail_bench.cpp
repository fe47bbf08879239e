// The tail rebuild: every catch makes the stack manager destroy the bubbles on the submarine's tail
// and build them again from the inventory, a copy of the fish's model per fish held. Measured through
// the engine (the inventory-changed event, StackManager's rebuild, template copies, and the frame's
// end that frees the old bubbles) against plain new/delete of a tree of the same objects.
//
// The hold is full (30 fish of five kinds, one of them special) and stays full: each rebuild takes
// one fish of a kind out of the count and catches it again, so every rebuild has the same size.

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Comparison.h"
#include "Workloads.h"
#include "fish/StackManager.h"
#include "inventory/InventorySystem.h"
#include "inventory/ItemObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "progression/OnboardingManager.h"

namespace bench {
namespace {

constexpr int kKinds = 5;
constexpr int kFishPerKind = 6;  // a full hold: the largest fish capacity is 30
constexpr int kSpecialKind = kKinds - 1;
constexpr int kRebuildsPerSample = 60;
constexpr int kWarmUpRebuilds = 120;
constexpr float kBubbleRadius = 0.5f;
constexpr float kBubbleFishScale = 1;

struct Census {
    int bubbles = 0;
    int fish = 0;
    bool operator==(const Census&) const = default;
    std::string Text() const { return std::to_string(bubbles) + " bubbles, " + std::to_string(fish) + " fish"; }
};

// ---- engine side: the game's stack manager with its tails, bubble template and fish models ----

class EngineTail {
public:
    EngineTail() {
        tide::Scene& s = engine.scene();
        {
            tide::Scene::Batch batch(s);
            tide::SceneObject& managers = s.CreateObject("Managers");
            inventory = &managers.AddComponent<raft::InventorySystem>();
            managers.AddComponent<raft::OnboardingManager>();
            stack = &managers.AddComponent<raft::StackManager>();
            tide::SceneObject& raft = s.CreateObject("Raft");
            tide::SceneObject& player = s.CreateObject("Player", &raft);
            stack->playerFishParent = tide::Ref<tide::SceneObject>(s.CreateObject("StackPoint", &player));
            stack->sellObjectCenter = tide::Ref<tide::SceneObject>(s.CreateObject("SellPoint", &raft));
            tide::SceneObject& sub = s.CreateObject("Submarine");
            for (int k = 1; k <= kKinds; ++k) {
                auto& tail = s.CreateObject("Tail" + std::to_string(k), &sub).AddComponent<tide::TailChain>();
                tail.boneCount = k + 3;
                stack->tails.emplace_back(tail);
            }
            stack->bubble = tide::TemplateRef(tide::Template::Create(s, "Bubble"));
            stack->bubbleOnPlayer = tide::TemplateRef(tide::Template::Create(s, "PileBubble"));
            stack->bubbleRadius = kBubbleRadius;
            stack->bubbleFishScale = kBubbleFishScale;
            for (int k = 0; k < kKinds; ++k) kinds.push_back(Kind(s, "kind" + std::to_string(k), k == kSpecialKind));
        }
        engine.Frame(kFrame);  // the tails make their bones; the stack manager captures them
        if (!stack->tailsSet)
            throw std::runtime_error("the stack manager did not capture its tails on the first frame");
        for (int n = 0; n < kFishPerKind; ++n)
            for (const auto& kind : kinds) inventory->Add(kind);
        engine.Frame(kFrame);
        objects = s.objectCount();
    }

    // One catch of a kind already held: the inventory announces it and the tail is rebuilt.
    void Rebuild() {
        raft::InventorySystem::AssetAndItem& entry = inventory->currentInventory[static_cast<std::size_t>(next_)];
        const tide::AssetRef<raft::InventoryItemAsset> kind = entry.asset;
        --entry.items;
        inventory->Add(kind);
        next_ = (next_ + 1) % kKinds;
        engine.Frame(kFrame);
    }
    void Frame() { engine.Frame(kFrame); }

    std::size_t objectCount() const { return scene->objectCount(); }
    Census Count() const {
        Census c;
        const tide::SceneObject& shown = stack->tails.back()->sceneObject();
        shown.VisitTree([&](tide::SceneObject& o) {
            c.bubbles += o.IsAlive() && o.name == "Bubble";
            c.fish += o.IsAlive() && o.GetComponent<raft::ItemObject>() != nullptr;
        });
        return c;
    }

    tide::Engine engine;
    tide::Scene* scene = &engine.scene();
    raft::InventorySystem* inventory = nullptr;
    raft::StackManager* stack = nullptr;
    std::vector<tide::AssetRef<raft::InventoryItemAsset>> kinds;
    std::size_t objects = 0;  // scene objects once the tail is built

private:
    // A kind of fish and its model: the kind marker, a box the catcher touches, a mesh.
    static tide::AssetRef<raft::InventoryItemAsset> Kind(tide::Scene& s, const std::string& id, bool special) {
        auto asset = std::make_shared<raft::InventoryItemAsset>();
        asset->id = asset->named = id;
        asset->isSpecial = special;
        auto model = tide::Template::Create(s, id + "Model");
        auto& item = model->root().AddComponent<raft::ItemObject>();
        item.itemAsset = tide::AssetRef<raft::InventoryItemAsset>(asset);
        item.isSpecial = special;
        model->root().AddComponent<tide::BoxCollider>().size = {0.6f, 0.3f, 0.2f};
        model->root().AddComponent<tide::MeshRenderer>().localBounds = {{0, 0, 0}, {0.6f, 0.3f, 0.2f}};
        asset->prefab = tide::TemplateRef(model);
        return tide::AssetRef<raft::InventoryItemAsset>(asset);
    }

    int next_ = 0;
};

// ---- baseline: the same objects as plain structs, made with new and freed with delete ----

struct PlainTransform {
    glm::vec3 localPosition{0};
    glm::quat localRotation{1, 0, 0, 0};
    glm::vec3 localScale{1};
    PlainTransform* parent = nullptr;
    std::vector<PlainTransform*> children;

    void AttachTo(PlainTransform& p) {
        parent = &p;
        p.children.push_back(this);
    }
    void Detach() {
        auto& v = parent->children;
        v.erase(std::find(v.begin(), v.end(), this));
        parent = nullptr;
    }
};

struct PlainKind {
    int price = 10;
    bool isSpecial = false;
};

// The fish model's three components' worth of data.
struct PlainFish {
    std::string name = "FishModel";
    std::string tag = "Untagged";
    bool active = true;
    PlainTransform transform;
    struct {
        const PlainKind* kind = nullptr;
        float destroyIn = 0.25f;
        int price = 1;
        bool wasCaught = false;
        bool isSpecial = false;
    } item;
    struct {
        glm::vec3 center{0};
        glm::vec3 size{0.6f, 0.3f, 0.2f};
        bool isTrigger = false;
        bool enabled = true;
    } box;
    struct {
        int mesh = 0;
        glm::vec4 color{1}, emission{0, 0, 0, 1};
        glm::vec3 boundsCentre{0}, boundsSize{0.6f, 0.3f, 0.2f};
        bool enabled = true;
    } mesh;
};

struct PlainBubble {
    std::string name = "Bubble";
    PlainTransform transform;
    std::vector<PlainFish*> fish;
};

class PlainTail {
public:
    PlainTail() {
        for (int k = 0; k < kKinds; ++k) {
            kinds_[k].isSpecial = k == kSpecialKind;
            models_[k].item.kind = &kinds_[k];
            models_[k].item.isSpecial = kinds_[k].isSpecial;
            counts_[k] = kFishPerKind;
        }
        for (PlainTransform& b : bones_) b.children.reserve(8);
        Rebuild();
    }
    ~PlainTail() { Clear(); }
    PlainTail(const PlainTail&) = delete;
    PlainTail& operator=(const PlainTail&) = delete;

    void Rebuild() {
        --counts_[next_];
        ++counts_[next_];
        next_ = (next_ + 1) % kKinds;
        Clear();
        for (int k = 0; k < kKinds; ++k) {
            auto* b = new PlainBubble;
            b->transform.AttachTo(bones_[static_cast<std::size_t>(k) + 3]);
            bubbles_.push_back(b);
            for (int n = 0; n < counts_[k]; ++n) {
                auto* f = new PlainFish(models_[k]);
                f->transform.AttachTo(b->transform);
                b->fish.push_back(f);
                f->box.enabled = false;
                f->transform.localPosition = random_.InsideBall(kBubbleRadius);
                const float x = random_.Range(-180.0f, 180.0f);
                const float y = random_.Range(-180.0f, 180.0f);
                const float z = random_.Range(-180.0f, 180.0f);
                f->transform.localRotation = glm::normalize(tide::QuatFromEuler({x, y, z}));
                f->item.isSpecial = kinds_[k].isSpecial;
                f->name = f->item.isSpecial ? "PlayerSpecialFish" : "PlayerFish";
                f->transform.localScale *= kBubbleFishScale;
            }
        }
    }

    Census Count() const {
        Census c;
        for (const PlainBubble* b : bubbles_) {
            ++c.bubbles;
            c.fish += static_cast<int>(b->fish.size());
        }
        return c;
    }

private:
    void Clear() {
        for (PlainBubble* b : bubbles_) {
            for (PlainFish* f : b->fish) delete f;
            b->transform.Detach();
            delete b;
        }
        bubbles_.clear();
    }

    PlainKind kinds_[kKinds];
    PlainFish models_[kKinds];
    int counts_[kKinds] = {};
    std::vector<PlainTransform> bones_ = std::vector<PlainTransform>(kKinds + 3);
    std::vector<PlainBubble*> bubbles_;
    tide::Random random_{5};
    int next_ = 0;
};

class TailRebuild : public Comparison {
public:
    TailRebuild() {
        for (int i = 0; i < kWarmUpRebuilds; ++i) {
            tail_.Rebuild();
            plain_.Rebuild();
        }
    }
    void Engine() override {
        for (int i = 0; i < kRebuildsPerSample; ++i) tail_.Rebuild();
    }
    // The same scene's frames without a catch: the shown tail still sways.
    void Fixed() override {
        for (int i = 0; i < kRebuildsPerSample; ++i) tail_.Frame();
    }
    int frames() const override { return kRebuildsPerSample; }
    void Baseline() override {
        for (int i = 0; i < kRebuildsPerSample; ++i) plain_.Rebuild();
    }
    double units() const override { return kRebuildsPerSample; }
    std::string Mismatch() const override {
        const Census e = tail_.Count(), b = plain_.Count();
        const Census full{kKinds, kKinds * kFishPerKind};
        if (e != full || b != full) return "engine tail has " + e.Text() + ", plain tail " + b.Text();
        if (const std::size_t n = tail_.objectCount(); n != tail_.objects)
            return "the scene went from " + std::to_string(tail_.objects) + " to " + std::to_string(n) +
                   " objects over the rebuilds";
        return {};
    }

private:
    EngineTail tail_;
    PlainTail plain_;
};

const Registrar tailRebuild({"Tail/Rebuild", "rebuild", 2.0, false,
                             []() -> std::unique_ptr<Comparison> { return std::make_unique<TailRebuild>(); }});

}  // namespace
}  // namespace bench
