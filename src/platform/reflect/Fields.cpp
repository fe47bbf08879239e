/*
 * Reads and writes single fields of components and assets by a text address, and dumps whole
 * objects as JSON. Navigate walks the address token by token through the reflected types and
 * yields a Place: a raw address with its type, or an error. Get and Set take that Place, pass its
 * error on, or else convert through the type's own functions. The public functions differ mainly
 * in the owner they start from and in the scene or template used to name and resolve references.
 */
#include "platform/reflect/Fields.h"

#include <fmt/format.h>

#include "platform/reflect/SceneRefs.h"
#include "platform/reflect/Value.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/storage/UntrustedJson.h"

namespace tide {
namespace {

// Either `error` is set, or `address` and `type` describe the field found. Check `error` first: a
// failed walk can leave `type` set from an earlier step while `address` is still null.
struct Place {
    void* address = nullptr;
    const ValueType* type = nullptr;
    std::string shown;  // "/Raft/Spawner:FishManager.fishLayers[0].spawnRate"
    std::string error;
};

// The text is a view into the address being walked, so it is valid only as long as that address.
struct Token {
    std::string_view text;
    bool index = false;
};

bool IsIndex(std::string_view t) {
    if (t.empty()) return false;
    for (char ch : t)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// Reads the token at `i` and moves `i` past it and the dot after it; false where the address is
// malformed. One token at a time, so a walk that stops early never reads the rest.
bool NextToken(std::string_view path, std::size_t& i, Token& out) {
    // Needs `i` inside the path. For "fishLayers[0].spawnRate" the calls give "fishLayers", then
    // "0" as an index, then "spawnRate"; `i` rests on the bracket after the first call and past
    // the dot after the second.
    if (path[i] == '[') {
        const std::size_t close = path.find(']', i);
        if (close == std::string_view::npos) return false;
        const std::string_view inside = path.substr(i + 1, close - i - 1);
        if (!IsIndex(inside)) return false;
        out = {inside, true};
        i = close + 1;
    } else {
        const std::size_t end = path.find_first_of(".[", i);
        const std::string_view name = path.substr(i, end == std::string_view::npos ? end : end - i);
        if (name.empty()) return false;
        // A name made only of digits counts as an index, which makes "fishLayers.0" equal to
        // "fishLayers[0]".
        out = {name, IsIndex(name)};
        i = end == std::string_view::npos ? path.size() : end;
    }
    if (i < path.size() && path[i] == '.') {
        if (++i == path.size()) return false;  // a trailing dot
    }
    return true;
}

std::string JoinNear(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// With `restAt`, the walk stops at a reference the address goes on past, and `*restAt` is where the
// rest of the address begins (the address's size when it ended).
Place Navigate(const FieldList& fields, void* owner, std::string_view address, const std::string& ownerName,
               std::size_t* restAt = nullptr) {
    Place p;
    p.shown = ownerName;
    auto malformed = [&] {
        p.error = fmt::format("{}: '{}' is not a field address (like \"fishLayers.0.spawnRate\")", ownerName,
                              UntrustedTextForLog(address));
        return p;
    };
    if (address.empty()) return malformed();
    // Non-null while the walk stands on something with named fields. It starts as the owner's own
    // list; null means the walk is on a list or a plain value.
    const FieldList* record = &fields;
    void* at = owner;
    if (restAt) *restAt = address.size();
    for (std::size_t i = 0; i < address.size();) {
        const std::size_t start = i;
        Token t;
        if (!NextToken(address, i, t)) return malformed();
        // `record` is null only after a first step has set `p.type`, so the type can be read here.
        // The rest begins at this token, not after it: "moneyText.text" stops with `*restAt` = 10,
        // where "text" starts.
        if (!record && restAt && p.type->kind == ValueKind::Plain && p.type->isSet) {
            *restAt = start;
            break;
        }
        const std::string shownName = UntrustedTextForLog(t.text, 60);
        if (record) {
            // An index never names a field, so a number applied to a record ends in the error
            // below.
            const FieldInfo* f = t.index ? nullptr : record->Find(t.text);
            if (!f) {
                const auto near = record->Near(t.text);
                p.error = near.empty() ? fmt::format("{} has no field '{}'; its fields: {}", p.shown, shownName,
                                                     record->Names())
                                       : fmt::format("{} has no field '{}'; fields near it: {}", p.shown, shownName,
                                                     JoinNear(near));
                return p;
            }
            at = f->In(at);
            p.type = f->type;
            p.shown += "." + f->name;
        } else if (p.type->kind == ValueKind::List) {
            const std::size_t size = p.type->size(at);
            if (!t.index) {
                p.error = fmt::format("{} is a list; '{}' is not an index", p.shown, shownName);
                return p;
            }
            // More than nine digits is treated as out of range without converting, so std::stoul
            // cannot overflow and throw on a long run of digits.
            const std::size_t i = t.text.size() > 9 ? size : std::stoul(std::string(t.text));
            if (i >= size) {
                p.error = fmt::format("{} has {} entries; index {} is outside", p.shown, size, shownName);
                return p;
            }
            // The list's own type finds the entry, so this must run before `p.type` becomes the
            // element type.
            at = p.type->at(at, i);
            p.type = &p.type->element();
            p.shown += fmt::format("[{}]", i);
        } else {
            p.error = fmt::format("{} is {}; it has no part '{}'", p.shown, p.type->expected(), shownName);
            return p;
        }
        // A nested record supplies the field list for the next token; otherwise the next token has
        // to index a list, stop at a reference or fail.
        record = p.type->kind == ValueKind::Record ? &p.type->record() : nullptr;
    }
    p.address = at;
    return p;
}

FieldResult Get(const Place& p, const Template* home) {
    FieldResult r;
    if (!p.error.empty()) {
        r.error = p.error;
        return r;
    }
    HomeNamer namer(home);
    // The context holds only a pointer to the namer, which therefore has to stay alive through the
    // write.
    r.value = p.type->write(p.address, WriteContext{&namer});
    return r;
}

FieldResult Set(const Place& p, const nlohmann::json& value, const Scene* scene) {
    FieldResult r;
    if (!p.error.empty()) {
        r.error = p.error;
        return r;
    }
    // Read into a copy first, so that a value that is only partly right changes nothing.
    void* scratch = p.type->clone(p.address);
    // Collects problems instead of stopping at the first, so one failed write can report several,
    // joined with "; ".
    ErrorSink errors;
    LiveResolver resolver(scene);
    ReadContext ctx(errors, p.shown, &resolver);
    p.type->read(value, scratch, ctx);
    // The live field is touched only here, once the whole value has been read without an error.
    if (errors.empty())
        p.type->moveInto(scratch, p.address);
    else
        for (const auto& e : errors.Take("")) r.error += (r.error.empty() ? "" : "; ") + e;
    // Runs on both paths, since the clone is owned here even after its content has been moved out.
    p.type->destroy(scratch);
    return r;
}

std::string AssetName(const Asset& a) {
    if (!a.name().empty()) return "@asset:" + a.name();
    const AssetTypeInfo* t = a.type();
    return t ? t->name : "data asset";
}

// Gives null when no scene is passed and no engine is running.
const Scene* AssetScene(Scene* scene) {
    if (scene) return scene;
    Engine* e = Engine::TryCurrent();
    return e ? &e->scene() : nullptr;
}

}  // namespace

FieldResult GetField(const Component& c, std::string_view address) {
    // Converted to Component* before it becomes void*, because FieldBuilder::Self casts the
    // pointer back to exactly that base. The const is dropped only because a field's address
    // function takes a mutable owner; Get just reads.
    void* owner = const_cast<Component*>(&c);
    return Get(Navigate(c.type().fields, owner, address, c.DebugName()), Template::OfStore(c.scene()));
}

FieldResult SetField(Component& c, std::string_view address, const nlohmann::json& value) {
    return Set(Navigate(c.type().fields, &c, address, c.DebugName()), value, &c.scene());
}

// `rest` is a view into the caller's address, so that text must outlive the result.
FieldReach ReachField(const Component& c, std::string_view address) {
    std::size_t restAt = 0;
    FieldResult r = Get(Navigate(c.type().fields, const_cast<Component*>(&c), address, c.DebugName(), &restAt),
                        Template::OfStore(c.scene()));
    return {std::move(r.value), std::move(r.error), r.ok() ? address.substr(restAt) : std::string_view{}};
}

FieldReach ReachField(const Asset& a, std::string_view address) {
    const AssetTypeInfo* t = a.type();
    if (!t) return {nullptr, AssetName(a) + ": its type is not registered (TIDE_ASSET)", {}};
    std::size_t restAt = 0;
    // An asset has no scene store of its own to take a template from, so references are named
    // without a home.
    FieldResult r = Get(Navigate(t->fields, const_cast<Asset*>(&a), address, AssetName(a), &restAt), nullptr);
    return {std::move(r.value), std::move(r.error), r.ok() ? address.substr(restAt) : std::string_view{}};
}

FieldResult GetField(const Asset& a, std::string_view address) {
    const AssetTypeInfo* t = a.type();
    if (!t) return {nullptr, AssetName(a) + ": its type is not registered (TIDE_ASSET)"};
    return Get(Navigate(t->fields, const_cast<Asset*>(&a), address, AssetName(a)), nullptr);
}

FieldResult SetField(Asset& a, std::string_view address, const nlohmann::json& value, Scene* scene) {
    const AssetTypeInfo* t = a.type();
    if (!t) return {nullptr, AssetName(a) + ": its type is not registered (TIDE_ASSET)"};
    return Set(Navigate(t->fields, &a, address, AssetName(a)), value, AssetScene(scene));
}

nlohmann::json DumpComponent(const Component& c) {
    HomeNamer namer(Template::OfStore(c.scene()));
    nlohmann::json out = WriteFields(c.type().fields, static_cast<const Component*>(&c), WriteContext{&namer});
    // Set after the fields, so a field that is itself called "type" would be replaced by the type
    // name.
    out["type"] = c.type().name;
    if (const auto* b = dynamic_cast<const Behaviour*>(&c); b && !b->enabled()) out["enabled"] = false;
    return out;
}

nlohmann::json DumpAsset(const Asset& a) {
    const AssetTypeInfo* t = a.type();
    // An unregistered type gives an empty object and no error, unlike GetField and SetField.
    if (!t) return nlohmann::json::object();
    HomeNamer namer(nullptr);
    nlohmann::json out = WriteFields(t->fields, static_cast<const Asset*>(&a), WriteContext{&namer});
    out["type"] = t->name;
    return out;
}

}  // namespace tide
