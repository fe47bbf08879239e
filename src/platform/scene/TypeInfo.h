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
//   TIDE_COMPONENT(FishManager)   // in the .cpp (scene/TypeBuilder.h): registers the type by name
//
// Describe of a derived type calls its parent's Describe first to inherit its fields and operations.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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
    // A small number of its own, from 1 in the order types are first described: lookups by type keep
    // their answers in tables indexed by it. 0 for a description not made by TypeOf.
    uint32_t index = 0;
    int executionOrder = 0;
    // Which life-cycle handlers it overrides: the others are not called at all. True unless known.
    bool hasAwake = true;
    bool hasOnEnable = true;
    bool hasOnDisable = true;
    bool hasOnDestroy = true;
    bool hasStart = false;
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
    // The type's whole state is its fields (besides what the engine keeps for every component): a pooled
    // copy keeps its memory as it is and only takes the template's field values again. A type says so
    // with `using StateIsFields = ItemObject;` naming itself, so that a derived type does not inherit it.
    bool stateIsFields = false;
    // Such a type's own engine-side state put back as a new one has it, before the fields (a collider's
    // place in the physics world): its `ResetForReuse()`, when it has one.
    void (*resetForReuse)(Component&) = nullptr;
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

template <class T>
class TypeBuilder;
class Collider;

namespace detail {
template <class T>
constexpr std::string_view RawTypeName() {
    std::string_view p = __PRETTY_FUNCTION__;
    const auto start = p.find("T = ") + 4;
    const auto end = p.find_first_of(";]", start);
    return p.substr(start, end - start);
}

// The type declares fields or operations (its own Describe or a parent's).
template <class T>
concept HasDescribe = requires(TypeBuilder<T>& b) { T::Describe(b); };
template <class T>
concept HasOrder = requires { T::ExecutionOrder; };

// Runs the type's Describe (TypeBuilder.h). The builders are heavy to compile, so they are compiled in
// the file that registers the type (TIDE_COMPONENT) and every other file links to that copy: a file
// that adds a component without registering it includes TypeBuilder.h if the type has a Describe.
template <class T>
void DescribeType(TypeInfo& info);
void KeepDescribe(void (*describe)(TypeInfo&));
uint32_t NextTypeIndex();

template <class T>
void FillTypeInfo(TypeInfo& info) {
    std::string_view raw = RawTypeName<T>();
    info.fullName = std::string(raw);
    const auto colon = raw.rfind("::");
    info.name = std::string(colon == std::string_view::npos ? raw : raw.substr(colon + 2));
    info.fields.typeName = info.name;
    info.id = typeid(T);
    info.index = NextTypeIndex();
    if constexpr (HasOrder<T>) info.executionOrder = T::ExecutionOrder;
    // A handler the type hides (protected) stays called.
    if constexpr (requires { &T::Awake; }) info.hasAwake = !std::is_same_v<decltype(&T::Awake), void (Component::*)()>;
    if constexpr (requires { &T::OnEnable; })
        info.hasOnEnable = !std::is_same_v<decltype(&T::OnEnable), void (Component::*)()>;
    if constexpr (requires { &T::OnDisable; })
        info.hasOnDisable = !std::is_same_v<decltype(&T::OnDisable), void (Component::*)()>;
    if constexpr (requires { &T::OnDestroy; })
        info.hasOnDestroy = !std::is_same_v<decltype(&T::OnDestroy), void (Component::*)()>;
    info.hasStart = !std::is_same_v<decltype(&T::Start), void (Component::*)()>;
    info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    info.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    info.hasQuit = !std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>;
    info.hasPause = !std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>;
    using TriggerHandler = void (Component::*)(Collider&);
    info.triggerHandlers =
        static_cast<uint8_t>((std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHandler> ? 0 : TypeInfo::TriggerEnter) |
                             (std::is_same_v<decltype(&T::OnTriggerStay), TriggerHandler> ? 0 : TypeInfo::TriggerStay) |
                             (std::is_same_v<decltype(&T::OnTriggerExit), TriggerHandler> ? 0 : TypeInfo::TriggerExit));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (requires(Component* c) { static_cast<T*>(c); })
            info.rebuild = [](Component& c) {
                T* t = static_cast<T*>(&c);
                t->~T();
                ::new (static_cast<void*>(t)) T();
            };
        if constexpr (requires { typename T::StateIsFields; })
            info.stateIsFields = std::is_same_v<typename T::StateIsFields, T>;
        if constexpr (requires(T& t) { t.ResetForReuse(); })
            if (info.stateIsFields) info.resetForReuse = [](Component& c) { static_cast<T&>(c).ResetForReuse(); };
    }
    if constexpr (HasDescribe<T>) DescribeType<T>(info);
}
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

}  // namespace tide

// RegisterType is in scene/TypeBuilder.h: a file that registers a type includes it ("'RegisterType' is
// not a member of 'tide'" when it does not).
#define TIDE_COMPONENT(T) \
    static const bool tide_registered_##T [[maybe_unused]] = ::tide::RegisterType<T>();
