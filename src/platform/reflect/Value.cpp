/*
 * Reads reflected field values from JSON, writes them back and repoints object references after a
 * copy. ReadFields matches each key to a field and calls that field type's read function, which
 * may come back to ReadFields for a nested record; WriteFields and RemapFields walk the same field
 * list. Problems don't stop a read: they collect in the ErrorSink behind the ReadContext, each
 * with the path of the value being read, and reading goes on with the next value. Reference text
 * is parsed here, but its target comes from the context's RefResolver, and writing asks a RefNamer
 * for object names. PlanFieldCopy prepares the byte runs and assignments that AssignFields uses
 * for every later copy.
 */
#include "platform/reflect/Value.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/storage/UntrustedJson.h"
#include "platform/text/Numbers.h"

namespace tide {
namespace {

using nlohmann::json;

// File text passes through UntrustedTextForLog before it goes into a message, here and wherever a
// key or path is shown.
std::string Quoted(std::string_view text) { return "\"" + UntrustedTextForLog(text, 80) + "\""; }

std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

// The parts of a reference's text: "@/Raft/Player:Mover", "@./Body", "@template:Tuna", "@asset:tuna".
struct RefText {
    enum Kind { Object, TemplateKind, AssetKind } kind = Object;
    // These views point into the string handed to ParseRef, which for callers here sits inside the
    // JSON value, so they hold only while that value lives unchanged.
    std::string_view path;       // objects: "/Raft/Player", "./Body", "."
    std::string_view component;  // objects: "Mover" or empty
    std::string_view name;       // templates and assets
};

// Anything after "@" that lacks the template or asset prefix counts as an object path, even
// "@foo"; whether the path makes sense is left to the resolver. A text of just "@" is refused.
bool ParseRef(std::string_view text, RefText& out) {
    if (text.size() < 2 || text[0] != '@') return false;
    text.remove_prefix(1);
    if (text.starts_with("template:")) {
        out.kind = RefText::TemplateKind;
        out.name = text.substr(9);
        return true;
    }
    if (text.starts_with("asset:")) {
        out.kind = RefText::AssetKind;
        out.name = text.substr(6);
        return true;
    }
    out.kind = RefText::Object;
    // "/Raft/Player:Mover" splits into the path "/Raft/Player" and the component "Mover". With no
    // colon, substr(0, npos) takes the whole text as the path, and a trailing colon leaves the
    // component empty, the same as naming none.
    const std::size_t colon = text.find(':');
    out.path = text.substr(0, colon);
    if (colon != std::string_view::npos) out.component = text.substr(colon + 1);
    return true;
}

const char* KindWords(RefText::Kind k) {
    switch (k) {
        case RefText::TemplateKind: return "a template";
        case RefText::AssetKind: return "a data asset";
        default: return "an object";
    }
}

// Reads the text of a reference of the wanted kind; false (with an error) when it is something else.
bool ReadRefText(const json& j, ReadContext& c, std::string_view expected, RefText::Kind want, RefText& ref) {
    // A true result promises the caller three things: j is a string, ref is of the wanted kind,
    // and c.refs() is not null. The callers rely on this when they call get_ref and the resolver
    // without checking again.
    if (!j.is_string()) {
        ExpectedButFound(c, expected, j);
        return false;
    }
    const std::string& s = j.get_ref<const std::string&>();
    if (!ParseRef(s, ref)) {
        ExpectedButFound(c, expected, j);
        return false;
    }
    if (ref.kind != want) {
        c.Error(fmt::format("{} names {}; expected {}", Quoted(s), KindWords(ref.kind), expected));
        return false;
    }
    if (!c.refs()) {
        c.Error(fmt::format("reference {} cannot be resolved here", Quoted(s)));
        return false;
    }
    return true;
}

SceneObject* ReadObjectTarget(const json& j, ReadContext& c, std::string_view expected, RefText& ref) {
    if (!ReadRefText(j, c, expected, RefText::Object, ref)) return nullptr;
    std::string error;
    SceneObject* o = c.refs()->FindObject(ref.path, error);
    // The resolver's error text completes this sentence, so it has to read on after the quoted
    // reference.
    if (!o) c.Error(fmt::format("reference {} {}", Quoted(j.get_ref<const std::string&>()), error));
    return o;
}

std::string ComponentNames(const SceneObject& o) {
    std::vector<std::string> names;
    // Components that are no longer alive are left out, matching ReadComponentRef, which would not
    // accept them as targets either.
    for (const auto& comp : o.components())
        if (comp->IsAlive()) names.push_back(comp->type().name);
    return names.empty() ? "none" : JoinNames(names);
}

}  // namespace

// ---- contexts ----

std::string ReadContext::Location() const {
    // An index attaches directly and a name gets a dot: where "tuna" with the path "spawns",
    // "[2]", "rate" gives "tuna.spawns[2].rate". An empty where_ gives no leading dot.
    std::string out = where_;
    for (const auto& p : path_) {
        if (p.front() != '[' && !out.empty()) out += '.';
        out += p;
    }
    return out;
}

void ErrorSink::Add(std::string line) {
    if (lines.size() < kMaxLines)
        lines.push_back(std::move(line));
    else
        ++dropped;
}

std::vector<std::string> ErrorSink::Take(std::string_view prefix) {
    std::vector<std::string> out = std::move(lines);
    // With 250 problems the result has 201 lines: the first 200 and one that counts the other 50.
    if (dropped) out.push_back(fmt::format("{}... and {} more problems", prefix, dropped));
    // A moved-from vector has no promised contents, so it is cleared explicitly; with dropped back
    // at 0 the sink can collect again from empty.
    lines.clear();
    dropped = 0;
    return out;
}

void ReadContext::Error(std::string_view message) {
    // Past the cap a problem is still counted, so errorCount() keeps rising and a caller that
    // compares it before and after a read still notices the failure.
    if (errors_->lines.size() >= ErrorSink::kMaxLines) {
        ++errors_->dropped;  // not worth formatting
        return;
    }
    const std::string at = Location();
    errors_->Add(at.empty() ? std::string(message) : at + ": " + std::string(message));
}

ReadContext::Scope ReadContext::Field(std::string_view name) {
    // The returned Scope pops this entry in its destructor, so the caller must keep it in a local
    // for as long as the value is being read. Scopes have to end in the reverse of the order they
    // were opened, which nested locals do by themselves.
    path_.push_back(UntrustedTextForLog(name, 60));
    return Scope(*this);
}

ReadContext::Scope ReadContext::Index(std::size_t i) {
    path_.push_back(fmt::format("[{}]", i));
    return Scope(*this);
}

Object* CopyContext::Map(const Object* o) const {
    // Null also means that the object was not part of the copied trees. The Remap functions then
    // leave the reference as it is, so a copy goes on pointing at an outside target.
    if (!o || !map) return nullptr;
    auto it = map->find(o);
    return it == map->end() ? nullptr : it->second;
}

// ---- helpers ----

std::string DescribeJson(const json& j) {
    switch (j.type()) {
        case json::value_t::string: return Quoted(j.get_ref<const std::string&>());
        case json::value_t::array: return fmt::format("a list of {}", j.size());
        case json::value_t::object: return "an object";
        case json::value_t::null: return "null";
        // Numbers and booleans are shown as their JSON text, such as 2.5 or true.
        default: return j.dump();
    }
}

void ExpectedButFound(ReadContext& c, std::string_view expected, const json& j) {
    c.Error(fmt::format("expected {}, found {}", expected, DescribeJson(j)));
}

void TooLong(ReadContext& c, std::size_t entries) {
    // The vector codec calls this before it allocates anything, and the field keeps the list it
    // had.
    c.Error(fmt::format("a list of {} entries is longer than the limit of {}", entries, kMaxListEntries));
}

json DoubleToJson(double v) {
    if (!std::isfinite(v)) return nullptr;
    // Whole values become integers, so 3.0 is written as 3. The bound of 9e15 lies below 2^53
    // (about 9.007e15), where a double still holds every whole number exactly, and well inside the
    // int64 range, so the cast cannot overflow.
    if (v == std::trunc(v) && std::fabs(v) < 9e15) return static_cast<std::int64_t>(v);
    return v;
}

// The shortest text that reads back as the same float, as a double: 0.1f writes as 0.1.
json FloatToJson(float f) {
    if (!std::isfinite(f)) return nullptr;
    // Widening 0.1f directly would give 0.10000000149011612. Going through the text "0.1" and
    // parsing that as a double gives the double nearest to 0.1, which JSON then writes as 0.1.
    const std::string text = ShortestText(f);
    double d = f;
    FromChars(text, d);
    return DoubleToJson(d);
}

namespace {

// The result says whether j was a number, not whether out was set. A number out of range, such as
// 1e39, is reported here and returns true, so that the caller doesn't add a second error about its
// type; out keeps its old value.
bool NumberToFloat(const json& j, float& out, ReadContext& c) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        c.Error(fmt::format("{} is outside the float range", j.dump()));
        return true;
    }
    out = static_cast<float>(d);
    return true;
}
}  // namespace

void ReadFloats(const json& j, float* out, int n, std::string_view expected, ReadContext& c) {
    // The size is checked before any element is written, so out needs room for exactly n floats. A
    // list of the wrong length leaves all of them untouched.
    if (!j.is_array() || j.size() != static_cast<std::size_t>(n)) return ExpectedButFound(c, expected, j);
    for (int i = 0; i < n; ++i) {
        const json& e = j[static_cast<std::size_t>(i)];
        // A bad element leaves its slot as the caller filled it, and the loop goes on so that
        // every bad element is reported in one pass. The callers therefore fill out beforehand.
        if (!NumberToFloat(e, out[i], c)) {
            auto scope = c.Index(static_cast<std::size_t>(i));
            ExpectedButFound(c, "a number", e);
        }
    }
}

json WriteFloats(const float* v, int n) {
    json a = json::array();
    for (int i = 0; i < n; ++i) a.push_back(FloatToJson(v[i]));
    return a;
}

void ReadEnum(const json& j, const EnumInfo& info, std::int64_t& out, ReadContext& c) {
    if (j.is_string()) {
        if (const std::int64_t* v = info.Find(j.get_ref<const std::string&>())) {
            // On failure out is left alone. The enum codec passes in the field's current value, so
            // a misspelt name keeps that value.
            out = *v;
            return;
        }
    }
    c.Error(fmt::format("expected one of {}; found {}", info.Names(), DescribeJson(j)));
}

json WriteEnum(const EnumInfo& info, std::int64_t value) {
    if (const std::string* n = info.NameOf(value)) return *n;
    return value;  // not a declared value: written as a number, which a load refuses
}

// ---- fields ----

void ReadFields(const FieldList& fields, void* owner, const json& j, ReadContext& c,
                std::initializer_list<std::string_view> reserved) {
    // The loop runs over the file's keys rather than the fields, so a field the file doesn't
    // mention keeps the value it had. j must be an object, since it.key() throws for other JSON
    // types; the record codec checks this before it calls.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key.starts_with("//")) continue;
        if (std::find(reserved.begin(), reserved.end(), key) != reserved.end()) continue;
        const FieldInfo* f = fields.Find(key);
        if (!f) {
            // Similar names are offered when there are any; otherwise the message lists every
            // field of the type. The key is skipped and the rest are still read.
            const auto near = fields.Near(key);
            const std::string shown = UntrustedTextForLog(key, 60);
            c.Error(near.empty() ? fmt::format("unknown field '{}'; {} has the fields: {}", shown, fields.typeName,
                                               fields.Names())
                                 : fmt::format("unknown field '{}'; fields near it: {}", shown, JoinNames(near)));
            continue;
        }
        // The scope must outlive the read call below, so that errors inside the value carry this
        // field's name.
        auto scope = c.Field(key);
        f->type->read(*it, f->In(owner), c);
    }
}

json WriteFields(const FieldList& fields, const void* owner, const WriteContext& w) {
    json out = json::object();
    // nlohmann::json keeps object keys sorted, so the output is in name order, not in the order
    // the fields were declared.
    for (const auto& f : fields.fields) out[f.name] = f.type->write(f.In(owner), w);
    return out;
}

void RemapFields(const FieldList& fields, void* owner, const CopyContext& c) {
    // This has to run after the fields were assigned: each reference in owner still holds the
    // original target, which is the key the map is searched by.
    for (const auto& f : fields.fields)
        if (f.type->remap) f.type->remap(f.In(owner), c);
}

// Every owner of one field list is of one type, so a field sits at one offset from any owner's address.
void PlanFieldCopy(const FieldList& fields, void* owner) {
    std::vector<FieldList::CopyRun> plain;
    for (const auto& f : fields.fields) {
        // The owner is only used to measure offsets; none of its values are read or changed. Types
        // that can be copied as bytes go into runs, the others keep their own assign function.
        const auto offset = static_cast<uint32_t>(static_cast<char*>(f.In(owner)) - static_cast<char*>(owner));
        if (f.type->trivialCopy)
            plain.push_back({offset, static_cast<uint32_t>(f.type->bytes)});
        else
            fields.copyFields.push_back({offset, f.type});
    }
    // Fields may be listed in another order than they lie in memory. Once sorted by offset, each
    // needs comparing with the last run only.
    std::sort(plain.begin(), plain.end(), [](const auto& a, const auto& b) { return a.offset < b.offset; });
    // Only fields that touch are merged: a gap may hold private state, which a copy must not overwrite.
    for (const auto& r : plain) {
        // Floats at 16 and 20 and a bool at 24 become one run of 9 bytes from 16. An int at 28
        // starts a new run, because bytes 25 to 27 belong to no field. Taking the larger size
        // keeps a run from shrinking when a field lies inside it.
        auto& runs = fields.copyRuns;
        if (!runs.empty() && r.offset <= runs.back().offset + runs.back().bytes)
            runs.back().bytes = std::max(runs.back().bytes, r.offset + r.bytes - runs.back().offset);
        else
            runs.push_back(r);
    }
    // Set last, once both lists are complete. AssignFields checks it, and a second pass over the
    // same list would append every entry again.
    fields.copyPlanned = true;
}

// ---- plain codecs ----

void Codec<bool>::Read(const json& j, bool& v, ReadContext& c) {
    // Only a JSON true or false will do; 0, 1 and "true" are refused and v keeps its value, as it
    // does in the other plain codecs on a wrong type.
    if (j.is_boolean())
        v = j.get<bool>();
    else
        ExpectedButFound(c, Expected(), j);
}

void Codec<int>::Read(const json& j, int& v, ReadContext& c) {
    // Other types are turned away first, so that they get the usual "expected, found" wording;
    // JsonToInt32 then explains what is wrong with a number that doesn't fit.
    if (!j.is_number()) return ExpectedButFound(c, Expected(), j);
    const JsonIntResult r = JsonToInt32(j);
    if (r.value)
        v = *r.value;
    else
        c.Error(r.error);
}

void Codec<float>::Read(const json& j, float& v, ReadContext& c) {
    if (!NumberToFloat(j, v, c)) ExpectedButFound(c, Expected(), j);
}

void Codec<double>::Read(const json& j, double& v, ReadContext& c) {
    if (!j.is_number()) return ExpectedButFound(c, Expected(), j);
    v = j.get<double>();
}

void Codec<std::string>::Read(const json& j, std::string& v, ReadContext& c) {
    if (j.is_string())
        v = j.get<std::string>();
    else
        ExpectedButFound(c, Expected(), j);
}

void Codec<glm::quat>::Read(const json& j, glm::quat& v, ReadContext& c) {
    float e[3] = {0, 0, 0};
    // ReadFloats returns nothing, so a failure shows as a higher error count. The rotation is
    // replaced only when all three angles were read; otherwise a bad angle would count as 0 and
    // turn the object.
    const std::size_t before = c.errorCount();
    ReadFloats(j, e, 3, Expected(), c);
    if (c.errorCount() == before) v = QuatFromEuler({e[0], e[1], e[2]});
}

json Codec<glm::quat>::Write(const glm::quat& v, const WriteContext&) {
    const glm::vec3 e = EulerFromQuat(v);
    json a = json::array();
    for (int i = 0; i < 3; ++i) {
        // Angles come back from the quaternion with float noise (89.99998 for 90); a ten-thousandth of a
        // degree is far below anything visible.
        double d = std::round(static_cast<double>(e[i]) * 1e4) / 1e4;
        // Rounding can lift an angle to a full turn: 359.99998 becomes 360, which is written as 0.
        if (d >= 360) d -= 360;
        a.push_back(DoubleToJson(d));
    }
    return a;
}

void Codec<Color>::Read(const json& j, Color& v, ReadContext& c) {
    if (j.is_string()) {
        if (!ColorFromHex(j.get_ref<const std::string&>(), v)) ExpectedButFound(c, Expected(), j);
        return;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // A list of three gets alpha 1, whatever alpha the colour had before. Red, green and blue
        // start from the current colour, so a component that can't be read keeps its old value.
        float f[4] = {v.r, v.g, v.b, 1};
        ReadFloats(j, f, static_cast<int>(j.size()), Expected(), c);
        v = {f[0], f[1], f[2], f[3]};
        return;
    }
    ExpectedButFound(c, Expected(), j);
}

json Codec<Color>::Write(const Color& v, const WriteContext&) {
    const std::string hex = ColorToHex(v);
    // When there is no hex text for the colour, it is written as four numbers, a form that Read
    // accepts too.
    if (!hex.empty()) return hex;
    const float f[4] = {v.r, v.g, v.b, v.a};
    return WriteFloats(f, 4);
}

// ---- references ----

void Codec<Ref<SceneObject>>::Read(const json& j, Ref<SceneObject>& v, ReadContext& c) {
    // Cleared before anything can fail, so a reference that doesn't resolve ends up empty. This
    // differs from the plain codecs, which keep the old value.
    v.Reset();
    if (j.is_null()) return;
    RefText ref;
    SceneObject* o = ReadObjectTarget(j, c, Expected(), ref);
    if (!o) return;
    // A component name is refused rather than ignored, so the file can't suggest a more exact
    // target than the field stores.
    if (!ref.component.empty()) {
        c.Error(fmt::format("{} names a component; this field takes an object: leave out \":{}\"",
                            Quoted(j.get_ref<const std::string&>()), UntrustedTextForLog(ref.component)));
        return;
    }
    v = Ref<SceneObject>(o);
}

json Codec<Ref<SceneObject>>::Write(const Ref<SceneObject>& v, const WriteContext& w) {
    const SceneObject* o = v.get();
    if (!o || !w.namer) return nullptr;
    std::string name = w.namer->NameObject(*o);
    // An empty name means that the target can't be named from where the value is written; null is
    // stored, which reads back as an empty reference.
    if (name.empty()) return nullptr;
    return name;
}

void Codec<Ref<SceneObject>>::Remap(Ref<SceneObject>& v, const CopyContext& c) {
    // The cast relies on the map pairing each scene object with another scene object, as TreeCopy
    // fills it. A target outside the copied trees maps to null and v stays unchanged.
    if (Object* m = c.Map(v.get())) v = Ref<SceneObject>(static_cast<SceneObject*>(m));
}

Component* ReadComponentRef(const json& j, ReadContext& c, const ComponentFilter& filter) {
    if (j.is_null()) return nullptr;
    RefText ref;
    const std::string expected = fmt::format("a reference to a {} like \"@/Raft/Player:{}\", or null",
                                             filter.typeName, filter.typeName);
    SceneObject* o = ReadObjectTarget(j, c, expected, ref);
    if (!o) return nullptr;
    const std::string text = Quoted(j.get_ref<const std::string&>());
    if (!ref.component.empty()) {
        for (const auto& comp : o->components()) {
            // The name must equal the component's own type name; naming a base class doesn't
            // match. The first live component with that name settles the result, and if the filter
            // rejects it the search ends with an error.
            if (!comp->IsAlive() || comp->type().name != ref.component) continue;
            if (filter.accepts(*comp)) return comp.get();
            c.Error(fmt::format("reference {} names a {}, not a {}", text, comp->type().name, filter.typeName));
            return nullptr;
        }
        c.Error(fmt::format("reference {} names nothing: {} has no component '{}' (it has: {})", text,
                            UntrustedTextForLog(ref.path), UntrustedTextForLog(ref.component), ComponentNames(*o)));
        return nullptr;
    }
    // Without a component name, the first live component that the filter accepts is taken. The
    // filter of Ref<T> is a dynamic_cast, so a type derived from T counts here.
    for (const auto& comp : o->components())
        if (comp->IsAlive() && filter.accepts(*comp)) return comp.get();
    c.Error(fmt::format("reference {} names nothing: {} has no {} (it has: {})", text, UntrustedTextForLog(ref.path),
                        filter.typeName, ComponentNames(*o)));
    return nullptr;
}

json WriteComponentRef(const Component* target, const WriteContext& w) {
    if (!target || !w.namer) return nullptr;
    std::string name = w.namer->NameObject(target->sceneObject());
    if (name.empty()) return nullptr;
    // The target's own type name is written, not the field's, because ReadComponentRef compares
    // exactly that. A Mover held through a base class reference is still written as ":Mover".
    return name + ":" + target->type().name;
}

void Codec<TemplateRef>::Read(const json& j, TemplateRef& v, ReadContext& c) {
    v.Reset();
    if (j.is_null()) return;
    RefText ref;
    if (!ReadRefText(j, c, Expected(), RefText::TemplateKind, ref)) return;
    std::string error;
    // ReadRefText has already made sure that there is a resolver. If nothing is found, v stays
    // empty and the resolver's reason goes into the message.
    v = c.refs()->FindTemplate(ref.name, error);
    if (!v) c.Error(fmt::format("reference {} names nothing: {}", Quoted(j.get_ref<const std::string&>()), error));
}

json Codec<TemplateRef>::Write(const TemplateRef& v, const WriteContext&) {
    // This check must come first, since operator-> on an empty TemplateRef throws.
    if (!v) return nullptr;
    return "@template:" + v->name();
}

std::shared_ptr<Asset> ReadAssetRef(const json& j, ReadContext& c, std::string_view typeName,
                                    bool (*accepts)(const Asset&)) {
    if (j.is_null()) return nullptr;
    RefText ref;
    const std::string expected = fmt::format("a reference to a {} like \"@asset:name\", or null", typeName);
    if (!ReadRefText(j, c, expected, RefText::AssetKind, ref)) return nullptr;
    const std::string text = Quoted(j.get_ref<const std::string&>());
    std::string error;
    std::shared_ptr<Asset> a = c.refs()->FindAsset(ref.name, error);
    if (!a) {
        c.Error(fmt::format("reference {} names nothing: {}", text, error));
        return nullptr;
    }
    // The asset exists but may be of another type than the field takes. Returning null makes the
    // codec clear the field, as it does for a name that isn't found.
    if (!accepts(*a)) {
        // An asset may have no type information, in which case the message uses general words.
        const AssetTypeInfo* t = a->type();
        c.Error(fmt::format("reference {} names a {}, not a {}", text, t ? t->name : "data asset", typeName));
        return nullptr;
    }
    return a;
}

json WriteAssetRef(const Asset* target) {
    // An asset without a name could not be found again by a load, so it is written as null.
    if (!target || target->name().empty()) return nullptr;
    return "@asset:" + target->name();
}

}  // namespace tide
