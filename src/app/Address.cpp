/*
 * Turns a text address into a place in the live scene, then reads it, writes it or calls an
 * operation there. Resolve finds the object or component that the address starts from, Walk
 * follows references through the remaining names, and Land joins the two and adds data assets.
 * GetAddress and SetAddress both start with Land and pick the accessor by which pointer of the
 * Landing is set. CallAddress uses Resolve alone, so it does not follow references. Failures
 * travel back as text, and an empty error string means success.
 */
#include "app/Address.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/anim/Animator.h"
#include "platform/reflect/Fields.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/storage/UntrustedJson.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeInfo.h"

namespace raft::app {
namespace {

using nlohmann::json;

json Vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

bool ReadVec(const json& j, glm::vec3& v) {
    // All three elements are checked before v is written, so a refused value such as [1, "a", 3]
    // leaves v untouched.
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i)
        if (!j[static_cast<std::size_t>(i)].is_number()) return false;
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    return true;
}

// The parts of an address: an object (by path) or a component (by path and type, or by type alone),
// and what follows ("active", "fishCapacity.0").
struct Target {
    tide::SceneObject* object = nullptr;
    tide::Component* component = nullptr;
    std::string rest;
    std::string error;
};

tide::Component* FindOnObject(tide::SceneObject& o, std::string_view type) {
    for (const auto& c : o.components())
        if (c->IsAlive() && c->type().name == type) return c.get();
    return nullptr;
}

tide::Component* FirstOfType(tide::Scene& scene, std::string_view type) {
    tide::Component* found = nullptr;
    scene.VisitAll([&](tide::SceneObject& o) {
        // The visit goes on after a match, so this check is what keeps the first one in visit
        // order from being replaced by later ones.
        if (!found) found = FindOnObject(o, type);
    });
    return found;
}

// Splits an address into its starting point and the remaining names.
// "/Sea/Boat:Raft.fishCapacity.0" gives the path "/Sea/Boat", the type "Raft" and the rest
// "fishCapacity.0"; "Raft.fishCapacity.0" gives the same type and rest but searches the whole
// scene. A failure can leave object set with component null, so callers must test error before
// using either pointer.
Target Resolve(tide::Scene& scene, std::string_view address) {
    Target t;
    if (address.empty()) {
        t.error = "empty address";
        return t;
    }
    if (address.front() == '/') {
        const auto colon = address.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view path = address.substr(0, colon);
            std::string_view rest = address.substr(colon + 1);
            const auto dot = rest.find('.');
            const std::string_view type = rest.substr(0, dot);
            t.rest = dot == std::string_view::npos ? "" : std::string(rest.substr(dot + 1));
            t.object = FindObject(scene, path);
            if (!t.object) {
                t.error = fmt::format("no object at {}", path);
                return t;
            }
            t.component = FindOnObject(*t.object, type);
            if (!t.component) t.error = fmt::format("{} has no {} component", path, type);
            return t;
        }
        // An object property follows the last '/' at the first '.'.
        const auto slash = address.rfind('/');
        // Searching from the last slash lets parent names contain dots: in "/Sea/v1.5/Tuna.active"
        // the path is "/Sea/v1.5/Tuna" and the rest "active". A dot in the last name itself would
        // end the path there.
        const auto dot = address.find('.', slash);
        const std::string_view path = address.substr(0, dot);
        t.rest = dot == std::string_view::npos ? "" : std::string(address.substr(dot + 1));
        t.object = FindObject(scene, path);
        if (!t.object) t.error = fmt::format("no object at {}", path);
        return t;
    }
    const auto dot = address.find('.');
    const std::string_view type = address.substr(0, dot);
    t.rest = dot == std::string_view::npos ? "" : std::string(address.substr(dot + 1));
    // A type that is not registered is told apart from a registered one with no component in the
    // scene, so a misspelled name gets suggestions.
    if (!tide::TypeRegistry::Find(type)) {
        auto near = tide::TypeRegistry::Near(type);
        t.error = fmt::format("unknown component type '{}'", type);
        if (!near.empty()) t.error += fmt::format("; near it: {}", fmt::join(near, ", "));
        return t;
    }
    t.component = FirstOfType(scene, type);
    if (!t.component) t.error = fmt::format("no {} component in the scene", type);
    return t;
}

constexpr const char* kObjectProperties =
    "active, activeInHierarchy, position, localPosition, localScale, rotation, name, tag, childCount";

AddressResult GetObjectProperty(tide::SceneObject& o, const std::string& p) {
    // One axis of a vector property: "position.y".
    if (const auto dot = p.find('.'); dot != std::string::npos) {
        // Reads the whole vector by calling itself with the part before the dot, then picks one
        // element: for a position of [1, 2, 3], "position.y" gives 2. The inner error is returned
        // first, so an unknown property is reported as such and not as a bad axis. "active.x"
        // fails because a boolean is no array.
        AddressResult whole = GetObjectProperty(o, p.substr(0, dot));
        const std::string axis = p.substr(dot + 1);
        const int i = axis == "x" ? 0 : axis == "y" ? 1 : axis == "z" ? 2 : -1;
        if (!whole.ok()) return whole;
        if (!whole.value.is_array() || i < 0)
            return {{}, fmt::format("{}: '{}' is not x, y or z of a vector property", o.path(), p)};
        return {whole.value[static_cast<std::size_t>(i)], {}};
    }
    const tide::Transform& tr = o.transform;
    if (p == "active") return {o.activeSelf(), {}};
    if (p == "activeInHierarchy") return {o.activeInHierarchy(), {}};
    if (p == "position") return {Vec(tr.position()), {}};
    if (p == "localPosition") return {Vec(tr.localPosition()), {}};
    if (p == "localScale") return {Vec(tr.localScale()), {}};
    if (p == "rotation") return {Vec(tr.eulerAngles()), {}};
    if (p == "name") return {o.name, {}};
    if (p == "tag") return {o.tag, {}};
    if (p == "childCount") return {tr.childCount(), {}};
    return {{}, fmt::format("{} has no property '{}' (properties: {})", o.path(), p, kObjectProperties)};
}

// Each branch tests the name and the value's type together, so a settable name with an unsuitable
// value falls through to the "cannot take" message, and other names reach "cannot be set".
// Read-only properties such as childCount end there, and so does a single axis like "position.y":
// a vector is written whole.
std::string SetObjectProperty(tide::SceneObject& o, const std::string& p, const json& v) {
    tide::Transform& tr = o.transform;
    glm::vec3 vec;
    if (p == "active" && v.is_boolean()) {
        o.SetActive(v.get<bool>());
    } else if ((p == "position" || p == "localPosition" || p == "localScale" || p == "rotation") && ReadVec(v, vec)) {
        if (p == "position") tr.SetPosition(vec);
        if (p == "localPosition") tr.SetLocalPosition(vec);
        if (p == "localScale") tr.SetLocalScale(vec);
        if (p == "rotation") tr.SetEulerAngles(vec);
    } else if ((p == "name" || p == "tag") && v.is_string()) {
        (p == "name" ? o.name : o.tag) = v.get<std::string>();
    } else if (p == "active" || p == "position" || p == "localPosition" || p == "localScale" || p == "rotation" ||
               p == "name" || p == "tag") {
        return fmt::format("{}.{} cannot take {}", o.path(), p, v.dump());
    } else {
        return fmt::format("{}.{} cannot be set (settable: active, position, localPosition, localScale, rotation, "
                           "name, tag)",
                           o.path(), p);
    }
    return {};
}

// "@/A/B", "@/A/B:Type" or "@asset:name" as the reflection layer writes references; null when it
// names nothing.
struct RefTarget {
    tide::SceneObject* object = nullptr;
    tide::Component* component = nullptr;
    tide::Asset* asset = nullptr;
};

RefTarget FollowReference(tide::Scene& scene, const json& v) {
    RefTarget t;
    if (!v.is_string()) return t;
    const std::string_view text = v.get_ref<const std::string&>();
    if (text.starts_with("@asset:")) {
        t.asset = tide::LibraryOf(scene).FindAsset(text.substr(7)).get();
        return t;
    }
    if (!text.starts_with("@/")) return t;
    // Drops the "@" but keeps the slash, as scene paths start with one: "@/Sea/Boat:Raft" looks up
    // "/Sea/Boat" and then its Raft component. Both pointers are then set, and Walk gives the
    // component precedence.
    const std::string_view path = text.substr(1);
    const auto colon = path.find(':');
    t.object = scene.Find(path.substr(0, colon));
    if (t.object && colon != std::string_view::npos) t.component = FindOnObject(*t.object, path.substr(colon + 1));
    return t;
}

// Where an address lands after following its references: a field inside a component or an asset, an
// object property, or an animator's parameter ("Animator.parameters.speed").
struct Landing {
    static Landing Error(std::string why) {
        Landing l;
        l.error = std::move(why);
        return l;
    }
    // Without an error, exactly one of these four pointers is set, and field is read in its terms:
    // a field path, a property name or a parameter name.
    tide::Component* component = nullptr;
    tide::Asset* asset = nullptr;
    tide::SceneObject* object = nullptr;
    tide::Animator* animator = nullptr;
    std::string field;
    std::string error;
};

constexpr std::string_view kParameters = "parameters.";

// One pass along the address: each field is read once, and a reference the address goes on past is
// followed to its target ("moneyText.text" reads the text of the label that moneyText points at;
// "raftLvl0.active" a property of the object raftLvl0 points at; "item.price" a field of a data asset).
Landing Walk(tide::Scene& scene, RefTarget at, std::string_view rest) {
    for (;;) {
        // Tested before the field lookup, so "parameters.speed" on an animator means its parameter
        // speed. It runs on each pass, so an animator reached through a reference is handled too.
        if (auto* animator = dynamic_cast<tide::Animator*>(at.component); animator && rest.starts_with(kParameters))
            return {nullptr, nullptr, nullptr, animator, std::string(rest.substr(kParameters.size())), {}};
        if (at.component || at.asset) {
            tide::FieldReach r = at.component ? tide::ReachField(*at.component, rest) : tide::ReachField(*at.asset, rest);
            if (!r.ok()) return Landing::Error(std::move(r.error));
            if (r.rest.empty()) return {at.component, at.asset, nullptr, nullptr, std::string(rest), {}};
            // Names the part already read, for the message below, and so must be computed before
            // rest is replaced. The extra 1 is the dot: for "moneyText.text" with "text" left
            // over, 14 - 4 - 1 = 9 characters give "moneyText".
            const std::string_view field = rest.substr(0, rest.size() - r.rest.size() - 1);
            rest = r.rest;
            at = FollowReference(scene, r.value);
            if (!at.object && !at.component && !at.asset)
                return Landing::Error(fmt::format("{} is {}: there is nothing to follow to '{}'", field, r.value.dump(),
                                             tide::UntrustedTextForLog(rest, 60)));
            continue;
        }
        // On an object: "Type.field" of one of its components, or one of its properties.
        const auto dot = rest.find('.');
        // A component takes precedence over a property, but only when a dot follows its name. The
        // object is cleared from the target, and the next pass continues inside the component.
        if (tide::Component* c = FindOnObject(*at.object, rest.substr(0, dot)); c && dot != std::string_view::npos) {
            at = {nullptr, c, nullptr};
            rest = rest.substr(dot + 1);
            continue;
        }
        // The property name is not checked here; GetObjectProperty and SetObjectProperty refuse
        // the ones they do not know.
        return {nullptr, nullptr, at.object, nullptr, std::string(rest), {}};
    }
}

AddressResult GetParameter(tide::Animator& a, std::string_view name) {
    const tide::AnimatorController* controller = a.controller.get();
    // An animator without a controller gets the same answer as an unknown parameter name.
    const int i = controller ? controller->FindParameter(name) : -1;
    if (i < 0) return {{}, fmt::format("{} has no animation parameter '{}'", a.DebugName(), name)};
    const std::string key(name);
    switch (controller->parameters[static_cast<std::size_t>(i)].type) {
        case tide::ParameterType::Float: return {a.GetFloat(key), {}};
        case tide::ParameterType::Int: return {a.GetInt(key), {}};
        case tide::ParameterType::Bool: return {a.GetBool(key), {}};
        case tide::ParameterType::Trigger: return {a.GetTrigger(key), {}};
    }
    return {};
}

std::string SetParameter(tide::Animator& a, std::string_view name, const json& v) {
    const tide::AnimatorController* controller = a.controller.get();
    const int i = controller ? controller->FindParameter(name) : -1;
    if (i < 0) return fmt::format("{} has no animation parameter '{}'", a.DebugName(), name);
    const std::string key(name);
    const tide::ParameterType type = controller->parameters[static_cast<std::size_t>(i)].type;
    const bool number = v.is_number(), flag = v.is_boolean();
    if (type == tide::ParameterType::Float && number) {
        // Accepts whole numbers as well as fractions, while the Int branch below takes neither 2.0
        // nor a value the int conversion changes: 3000000000 would become -1294967296, so the two
        // sides differ and it is refused.
        a.SetFloat(key, v.get<float>());
    } else if (type == tide::ParameterType::Int && v.is_number_integer() && v.get<long long>() == v.get<int>()) {
        a.SetInt(key, v.get<int>());
    } else if (type == tide::ParameterType::Bool && flag) {
        a.SetBool(key, v.get<bool>());
    } else if (type == tide::ParameterType::Trigger && flag) {
        v.get<bool>() ? a.SetTrigger(key) : a.ResetTrigger(key);
    } else {
        // Indexed by the numeric value of the parameter type, so these texts must stay in the
        // order of that enum.
        static constexpr const char* kTakes[] = {"a number", "a whole number", "true or false",
                                                 "true (set) or false (reset)"};
        return fmt::format("{}: parameter '{}' takes {}, not {}", a.DebugName(), name,
                           kTakes[static_cast<int>(type)], v.dump());
    }
    return {};
}

constexpr std::string_view kAssetRoot = "@asset:";

Landing Land(tide::Scene& scene, std::string_view address) {
    // "@asset:tuna.price": a data asset of the scene by name.
    if (address.starts_with(kAssetRoot)) {
        const auto dot = address.find('.');
        // For "@asset:tuna.price" the dot is at 11 and the prefix is 7 long, so 4 characters give
        // "tuna". With no dot the length is still huge after the subtraction, and substr stops at
        // the end of the text. A missing asset is thus reported before a missing field.
        const std::string_view name = address.substr(kAssetRoot.size(), dot - kAssetRoot.size());
        tide::Asset* asset = tide::LibraryOf(scene).FindAsset(name).get();
        if (!asset) return Landing::Error(fmt::format("no data asset '{}' in the scene", tide::UntrustedTextForLog(name, 60)));
        if (dot == std::string_view::npos) return Landing::Error(fmt::format("{} needs a field after the asset", name));
        return Walk(scene, {nullptr, nullptr, asset}, address.substr(dot + 1));
    }
    Target t = Resolve(scene, address);
    if (!t.error.empty()) return Landing::Error(std::move(t.error));
    // An object address goes straight to its properties without Walk, so a component on it must be
    // named with a colon. An empty rest is passed on and refused later as an unknown property.
    if (!t.component) return {nullptr, nullptr, t.object, nullptr, std::move(t.rest), {}};
    if (t.rest.empty()) return Landing::Error(fmt::format("{} needs a field after the component", address));
    // Walk works on a view of t.rest, which lives until the call is over; the Landing holds its
    // own copy of the field.
    return Walk(scene, {nullptr, t.component, nullptr}, t.rest);
}

}  // namespace

tide::SceneObject* FindObject(const tide::Scene& scene, std::string_view path) {
    // Splits before the first index: in "/Sea/Fish/#0" the match is at 9, so "/Sea/Fish" is found
    // by name and "#0" is left for the loop. A path that begins with an index gives null, because
    // there is no parent to count children under.
    const auto hash = path.find("/#");
    if (hash == std::string_view::npos) return scene.Find(path);
    // The roots are reached by name; from the first index on, each segment is a name or an index.
    tide::SceneObject* at = hash == 0 ? nullptr : scene.Find(path.substr(0, hash));
    std::string_view rest = path.substr(hash + 1);
    while (at && !rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        tide::SceneObject* next = nullptr;
        // A lone "#" is treated as a name. Anything longer must be a number to its end, so "#1x"
        // gives null, and "#-1" parses but matches no child.
        if (segment.size() > 1 && segment.front() == '#') {
            int index = -1;
            const auto [end, ec] = std::from_chars(segment.data() + 1, segment.data() + segment.size(), index);
            if (ec != std::errc() || end != segment.data() + segment.size()) return nullptr;
            for (int i = 0, live = 0; i < at->transform.childCount() && index >= 0 && !next; ++i) {
                tide::SceneObject& child = at->transform.GetChild(i).sceneObject();
                // live advances only for living children, so with a destroyed first child followed
                // by two live ones, "#1" is the third in the list.
                if (child.IsAlive() && live++ == index) next = &child;
            }
        } else if (tide::Transform* t = at->transform.Find(segment)) {
            next = &t->sceneObject();
        }
        at = next;
    }
    return at;
}

AddressResult GetAddress(tide::Scene& scene, std::string_view address) {
    // The error must be tested first, because the last step takes the asset pointer for granted
    // once the other three are null.
    const Landing l = Land(scene, address);
    if (!l.error.empty()) return {{}, l.error};
    if (l.animator) return GetParameter(*l.animator, l.field);
    if (l.object) return GetObjectProperty(*l.object, l.field);
    const tide::FieldResult r = l.component ? tide::GetField(*l.component, l.field) : tide::GetField(*l.asset, l.field);
    return {r.value, r.error};
}

std::string SetAddress(tide::Scene& scene, std::string_view address, const json& value) {
    const Landing l = Land(scene, address);
    if (!l.error.empty()) return l.error;
    if (l.animator) return SetParameter(*l.animator, l.field, value);
    if (l.object) return SetObjectProperty(*l.object, l.field, value);
    return (l.component ? tide::SetField(*l.component, l.field, value) : tide::SetField(*l.asset, l.field, value, &scene))
        .error;
}

std::string CallAddress(tide::Scene& scene, std::string_view address, const std::vector<json>& args) {
    Target t = Resolve(scene, address);
    if (!t.error.empty()) return t.error;
    if (!t.component) return fmt::format("{} names an object; call needs a component operation", address);
    // The whole rest is the operation name, dots included, since no fields are walked here.
    const tide::MethodInfo* m = t.component->type().FindMethod(t.rest);
    if (!m) return fmt::format("{} has no operation '{}'", t.component->DebugName(), t.rest);
    // Checked before the call, so the operation receives exactly as many arguments as it declares.
    if (static_cast<int>(args.size()) != m->arity)
        return fmt::format("{} takes {} argument(s), got {}", t.rest, m->arity, args.size());
    try {
        if (m->call)
            m->call(*t.component, args);
        else
            t.component->StartRoutine(m->routine(*t.component, args));
    } catch (const std::exception& e) {
        return fmt::format("{}.{} failed: {}", t.component->DebugName(), t.rest, e.what());
    }
    return {};
}

int CountComponents(tide::Scene& scene, std::string_view typeName) {
    if (!tide::TypeRegistry::Find(typeName)) return -1;
    int n = 0;
    scene.VisitAll([&](tide::SceneObject& o) {
        // Counts each matching component, so two of the same type on one object add 2, where
        // FindOnObject would return just the first.
        for (const auto& c : o.components())
            if (c->IsAlive() && c->type().name == typeName) ++n;
    });
    return n;
}

}  // namespace raft::app
