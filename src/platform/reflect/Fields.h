#pragma once
// Fields by address at run time, for the headless runner's get/set and for debugging. An address is a
// field name followed by list indexes and record fields: "fishLayers.0.spawnRate" (or
// "fishLayers[0].spawnRate"). Values are JSON in the scene-file format; references are their text
// ("@/Raft/Player", "@template:Tuna", "@asset:tuna").
//
// A bad address or a value of the wrong kind changes nothing and comes back as one error line naming
// the component, the address and what was expected.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace tide {

class Asset;
class Component;
class Scene;

struct FieldResult {
    nlohmann::json value;  // GetField: the value
    std::string error;     // empty when it worked
    bool ok() const { return error.empty(); }
};

FieldResult GetField(const Component& c, std::string_view address);
FieldResult SetField(Component& c, std::string_view address, const nlohmann::json& value);
// References in an asset's fields resolve against `scene`, or the running engine's scene.
FieldResult GetField(const Asset& a, std::string_view address);
FieldResult SetField(Asset& a, std::string_view address, const nlohmann::json& value, Scene* scene = nullptr);

// How far an address reaches inside one component or asset, for tools that follow references across
// objects: the value where the address ends, or the reference it goes on past, with what is left of
// the address after it in `rest` ("moneyText.text": the reference in moneyText, rest "text").
struct FieldReach {
    nlohmann::json value;
    std::string error;
    std::string_view rest;  // empty when the address ended inside
    bool ok() const { return error.empty(); }
};
FieldReach ReachField(const Component& c, std::string_view address);
FieldReach ReachField(const Asset& a, std::string_view address);

// Every field as the scene file writes it: {"type": "FishManager", "enabled": false, "field": ...}
// ("enabled" only for a disabled behaviour).
nlohmann::json DumpComponent(const Component& c);
nlohmann::json DumpAsset(const Asset& a);

}  // namespace tide
