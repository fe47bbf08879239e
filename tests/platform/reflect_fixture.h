/*
 * Each type lists its fields in a Describe template, which pairs a name in the file with a member,
 * and a macro after the type makes it known by its name. The tests then load, address and write
 * these types as JSON. Handlers add a line to the shared g_events list, from which a test reads
 * what ran and in which order; a test that checks it has to clear it first.
 */
#pragma once
// Small component, record and asset types with one field of every supported kind, shared by the
// reflection tests.

#include <array>
#include <string>
#include <vector>

#include "platform/reflect/FieldBuilder.h"
#include "platform/reflect/SceneFile.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"

namespace tide::reflect_test {

// "object:Type:handler" for the handlers the fixtures care about.
inline std::vector<std::string> g_events;

// Abyss is third in the list but has the value 7, so code that mixed up position and value would
// show in the tests.
enum class Depth { Shallow, Deep, Abyss = 7 };
TIDE_ENUM(Depth, Shallow, Deep, Abyss)

struct RfLayer {
    float spawnRate = 1;
    int maxFish = 3;
    std::vector<TemplateRef> fish;
    Ref<SceneObject> area;
    template <class B>
    static void Describe(B& b) {
        // The text is the key in the file and the pointer says where its value goes. Nothing ties
        // the two together, so a renamed member keeps its old key until the text changes too.
        b.Field("spawnRate", &RfLayer::spawnRate);
        b.Field("maxFish", &RfLayer::maxFish);
        b.Field("fish", &RfLayer::fish);
        b.Field("area", &RfLayer::area);
    }
};

struct RfFishAsset : Asset {
    std::string named;
    int price = 10;
    // An asset can name a template while a spawner inside that template names the asset, so
    // neither kind can be fully resolved before the other exists.
    TemplateRef prefab;
    template <class B>
    static void Describe(B& b) {
        b.Field("named", &RfFishAsset::named);
        b.Field("price", &RfFishAsset::price);
        b.Field("prefab", &RfFishAsset::prefab);
    }
};
TIDE_ASSET(RfFishAsset)

class RfCatcher : public Behaviour {
public:
    Ref<SceneObject> vfx;
    int capacity = 5;
    template <class B>
    static void Describe(B& b) {
        // A file that leaves vfx out or sets it to null is refused, while capacity just keeps its
        // default of 5.
        b.Field("vfx", &RfCatcher::vfx).Required();
        b.Field("capacity", &RfCatcher::capacity);
    }
};
TIDE_COMPONENT(RfCatcher)

class RfMarker : public Component {
public:
    // The marker is a plain Component and not a Behaviour, so an "enabled" key on it is an error.
    int id = 0;
    template <class B>
    static void Describe(B& b) {
        b.Field("id", &RfMarker::id);
    }
};
TIDE_COMPONENT(RfMarker)

class RfSpawner : public Behaviour {
public:
    // Lower numbers run first: RfEarly, at -500, wakes before this type wherever the two stand in
    // the file.
    static constexpr int ExecutionOrder = 10;
    int count = 0;
    float speed = 1.5f;
    bool on = false;
    std::string label = "spawner";
    glm::vec2 size{1, 2};
    glm::vec3 offset{0};
    glm::vec4 corner{0};
    glm::quat turn{1, 0, 0, 0};
    Color tint;
    Gradient glow;
    Depth depth = Depth::Shallow;
    std::vector<int> counts;
    // The size is part of the type, so a list for weights must have exactly 3 entries, unlike
    // counts above.
    std::array<float, 3> weights{};
    std::vector<RfLayer> layers;
    Ref<SceneObject> target;
    Ref<RfCatcher> catcher;
    TemplateRef prefab;
    AssetRef<RfFishAsset> item;

    // What the creation handler saw: fields must be in place before any handler runs.
    bool sawTarget = false;
    void Awake() override {
        sawTarget = static_cast<bool>(target);
        g_events.push_back(sceneObject().name + ":RfSpawner:Awake");
    }
    void Start() override { g_events.push_back(sceneObject().name + ":RfSpawner:Start"); }

    template <class B>
    static void Describe(B& b) {
        // The sawTarget flag is not listed, so it is neither loaded nor written and holds only
        // what Awake stored.
        b.Field("count", &RfSpawner::count);
        b.Field("speed", &RfSpawner::speed);
        b.Field("on", &RfSpawner::on);
        b.Field("label", &RfSpawner::label);
        b.Field("size", &RfSpawner::size);
        b.Field("offset", &RfSpawner::offset);
        b.Field("corner", &RfSpawner::corner);
        b.Field("turn", &RfSpawner::turn);
        b.Field("tint", &RfSpawner::tint);
        b.Field("glow", &RfSpawner::glow);
        b.Field("depth", &RfSpawner::depth);
        b.Field("counts", &RfSpawner::counts);
        b.Field("weights", &RfSpawner::weights);
        b.Field("layers", &RfSpawner::layers);
        b.Field("target", &RfSpawner::target);
        b.Field("catcher", &RfSpawner::catcher);
        b.Field("prefab", &RfSpawner::prefab);
        b.Field("item", &RfSpawner::item);
    }
};
TIDE_COMPONENT(RfSpawner)

// Logs its creation handler and what its reference pointed at then.
class RfEarly : public Behaviour {
public:
    static constexpr int ExecutionOrder = -500;
    Ref<SceneObject> buddy;
    void Awake() override { g_events.push_back(sceneObject().name + ":RfEarly:Awake"); }
    template <class B>
    static void Describe(B& b) {
        b.Field("buddy", &RfEarly::buddy);
    }
};
TIDE_COMPONENT(RfEarly)

}  // namespace tide::reflect_test
