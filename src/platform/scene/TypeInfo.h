#pragma once
// Run-time type information for components: name, execution order, which handlers the type
// overrides (so the frame loop only visits those), a factory, its fields (what scene files, template
// copies, get/set by address and debug dumps see) and the operations that scenes, the UI and calls by
// name reach by name. A component type describes itself once:
//
//   class FishManager : public tide::Behaviour {
//   public:
//       static constexpr int ExecutionOrder = 0;         // optional; lower runs first
//       std::vector<FishLayer> fishLayers;
//       tide::TemplateRef OnBoardFish;
//       template <class B> static void Describe(B& b) {  // optional
//           b.Field("fishLayers", &FishManager::fishLayers);   // field types: reflect/Value.h
//           b.Field("OnBoardFish", &FishManager::OnBoardFish).Required();
//           b.Method("Createfish", &FishManager::Createfish);
//       }
//   };
//   TIDE_COMPONENT(FishManager)   // in the .cpp: registers the type by name
//
// Describe of a derived type calls its parent's Describe first to inherit its fields and operations.

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/reflect/FieldInfo.h"
#include "platform/runtime/Routine.h"

namespace tide {

class Component;
using MethodArgs = std::span<const nlohmann::json>;

struct MethodInfo {
    std::string name;
    int arity = 0;
    // Exactly one of these is set: plain operations, or operations that return a routine.
    std::function<void(Component&, MethodArgs)> call;
    std::function<Routine(Component&, MethodArgs)> routine;
};

struct TypeInfo {
    std::string name;      // "FishManager"
    std::string fullName;  // with namespaces, "tide::Camera"
    std::type_index id = typeid(void);
    int executionOrder = 0;
    bool hasUpdate = false;
    bool hasFixedUpdate = false;
    bool hasQuit = false;
    bool hasPause = false;
    // Which trigger handlers the type overrides (TriggerEnter | TriggerStay | TriggerExit): contacts go
    // only to those, and a pair whose two objects hear none is never tested at all.
    uint8_t triggerHandlers = 0;
    static constexpr uint8_t TriggerEnter = 1, TriggerStay = 2, TriggerExit = 4;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    // Destroys the component and makes a new one of this type in its memory (pooled copies); null where
    // the type cannot be made.
    void (*rebuild)(Component&) = nullptr;
    std::vector<MethodInfo> methods;
    FieldList fields;

    const MethodInfo* FindMethod(std::string_view methodName) const;
    const FieldInfo* FindField(std::string_view fieldName) const { return fields.Find(fieldName); }
};

class TypeRegistry {
public:
    static void Add(const TypeInfo& type);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();
    // Registered names closest to a misspelt one, for error messages.
    static std::vector<std::string> Near(std::string_view name, int max = 3);
};

namespace detail {
template <class T>
constexpr std::string_view RawTypeName() {
    std::string_view p = __PRETTY_FUNCTION__;
    const auto start = p.find("T = ") + 4;
    const auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}
template <class T>
void FillTypeInfo(TypeInfo& info);
}  // namespace detail

// The type's information, built on first use.
template <class T>
const TypeInfo& TypeOf() {
    static const TypeInfo info = [] {
        TypeInfo i;
        detail::FillTypeInfo<T>(i);
        return i;
    }();
    return info;
}

template <class T>
bool RegisterType() {
    TypeRegistry::Add(TypeOf<T>());
    return true;
}

}  // namespace tide

#define TIDE_COMPONENT(T) \
    static const bool tide_registered_##T [[maybe_unused]] = ::tide::RegisterType<T>();
