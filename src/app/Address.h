#pragma once
// Addresses of the runner's get/set/call/expect (see ScriptRunner.h for the forms).

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Scene.h"

namespace raft::app {

struct AddressResult {
    nlohmann::json value;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// An object by path from the root, "/Sea/Fish/Tuna"; a segment "#N" is the N-th live child, so a
// script can reach one of many objects of the same name ("/Sea/Fish/#0"). Null when there is none.
tide::SceneObject* FindObject(const tide::Scene& scene, std::string_view path);

AddressResult GetAddress(tide::Scene& scene, std::string_view address);
std::string SetAddress(tide::Scene& scene, std::string_view address, const nlohmann::json& value);
std::string CallAddress(tide::Scene& scene, std::string_view address, const std::vector<nlohmann::json>& args);

// Live (not destroyed) components of the named type, inactive objects included; -1 for an unknown type.
int CountComponents(tide::Scene& scene, std::string_view typeName);

}  // namespace raft::app
