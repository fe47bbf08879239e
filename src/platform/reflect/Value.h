#pragma once
// How each kind of field value reads from JSON, writes to JSON and is copied. A field type T is
// supported when Codec<T> exists; the engine provides bool, int, float, double, std::string,
// glm::vec2/3/4, glm::quat (Euler degrees), Color, enums (TIDE_ENUM), std::vector and std::array of
// these, nested records (a struct with a static Describe), Ref<SceneObject>, Ref<SomeComponent>,
// TemplateRef and AssetRef<T>. Other modules add a type by specialising Codec<T> with
// Expected/Read/Write (and Remap if it holds object references).
//
// ValueTypeOf<T>() erases a codec into a table of functions, so the scene reader, template copies,
// get/set by address and debug dumps share one declaration per field.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/reflect/Asset.h"
#include "platform/reflect/Color.h"
#include "platform/reflect/Enum.h"
#include "platform/reflect/FieldInfo.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/scene/Ref.h"
#include "platform/scene/ShortCopy.h"

namespace tide {

class Component;
class SceneObject;

TIDE_ENUM(GradientMode, Blend, Fixed)

// ---- contexts ----

// Turns the text of a reference into its target while reading. Paths are "/Raft/Player" (from the
// scene root), "./Body" (from the template root, inside a template) or "." (the template root).
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual SceneObject* FindObject(std::string_view path, std::string& error) = 0;
    virtual TemplateRef FindTemplate(std::string_view name, std::string& error) = 0;
    virtual std::shared_ptr<Asset> FindAsset(std::string_view name, std::string& error) = 0;
};

// Names targets while writing: "@/Raft/Player", "@./Body"; empty when the target cannot be named
// from where the value is written.
class RefNamer {
public:
    virtual ~RefNamer() = default;
    virtual std::string NameObject(const SceneObject& o) const = 0;
};

// Error lines, capped: a hopeless file (a million broken entries) keeps the first lines and a count.
struct ErrorSink {
    static constexpr std::size_t kMaxLines = 200;
    std::vector<std::string> lines;
    std::size_t dropped = 0;

    void Add(std::string line);
    std::size_t count() const { return lines.size() + dropped; }
    bool empty() const { return count() == 0; }
    // The lines, with "... and N more problems" when some were dropped.
    std::vector<std::string> Take(std::string_view prefix);
};

// Lists longer than this are refused: a short file must not unfold into gigabytes of records.
inline constexpr std::size_t kMaxListEntries = 100000;

// Where a value is read (for error lines) and what its references resolve against.
class ReadContext {
public:
    ReadContext(ErrorSink& errors, std::string where, RefResolver* refs)
        : errors_(&errors), where_(std::move(where)), refs_(refs) {}

    // "<where>.<field path>: <message>"
    void Error(std::string_view message);
    std::string Location() const;
    std::size_t errorCount() const { return errors_->count(); }
    RefResolver* refs() const { return refs_; }

    class Scope {
    public:
        explicit Scope(ReadContext& c) : c_(&c) {}
        ~Scope() { c_->path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext* c_;
    };
    [[nodiscard]] Scope Field(std::string_view name);
    [[nodiscard]] Scope Index(std::size_t i);

private:
    ErrorSink* errors_;
    std::string where_;
    std::vector<std::string> path_;  // "spawnRate", "[2]"
    RefResolver* refs_;
};

struct WriteContext {
    const RefNamer* namer = nullptr;
};

// Copies of a tree: the original of each copied object and component to its copy.
struct CopyContext {
    const std::unordered_map<const Object*, Object*>* map = nullptr;
    Object* Map(const Object* o) const;
};

// ---- erased value types ----

enum class ValueKind { Plain, List, Record };

struct ValueType {
    ValueKind kind = ValueKind::Plain;
    std::string (*expected)() = nullptr;  // "a whole number", "[x, y, z]"
    void (*read)(const nlohmann::json&, void*, ReadContext&) = nullptr;
    nlohmann::json (*write)(const void*, const WriteContext&) = nullptr;
    void (*assign)(const void* from, void* to) = nullptr;
    // Plain bytes: a copy of its `bytes` is an assignment (field copies merge these into runs).
    bool trivialCopy = false;
    std::size_t bytes = 0;
    void (*remap)(void*, const CopyContext&) = nullptr;  // null: holds no object references
    bool (*isSet)(const void*) = nullptr;                // references only
    void* (*clone)(const void*) = nullptr;
    void (*destroy)(void*) = nullptr;
    void (*moveInto)(void* from, void* to) = nullptr;
    // Lists.
    std::size_t (*size)(const void*) = nullptr;
    void* (*at)(void*, std::size_t) = nullptr;
    const ValueType& (*element)() = nullptr;
    // Records.
    const FieldList& (*record)() = nullptr;
};

template <class T>
struct Codec {
    static_assert(sizeof(T*) == 0,
                  "this field type has no Codec: see platform/reflect/Value.h for the supported types");
};

template <class T>
class FieldBuilder;
template <class R>
const FieldList& RecordOf();

template <class T>
concept IsRecord = std::is_class_v<T> && !std::is_base_of_v<Component, T> && !std::is_base_of_v<Asset, T> &&
                   requires(FieldBuilder<T>& b) { T::Describe(b); };

template <class T>
concept HasRemap = requires(T& v, const CopyContext& c) { Codec<T>::Remap(v, c); };
template <class T>
concept IsReference = requires(const T& v) { Codec<T>::IsSet(v); };

template <class T>
const ValueType& ValueTypeOf();

// ---- helpers shared by the codecs (Value.cpp) ----

// "a string \"ten\"", "2.5", "a list of 3", "an object", "null"
std::string DescribeJson(const nlohmann::json& j);
void ExpectedButFound(ReadContext& c, std::string_view expected, const nlohmann::json& j);
void TooLong(ReadContext& c, std::size_t entries);
// Numbers as JSON: whole values as integers, floats by their shortest exact text, non-finite as null.
nlohmann::json FloatToJson(float v);
nlohmann::json DoubleToJson(double v);
void ReadFloats(const nlohmann::json& j, float* out, int n, std::string_view expected, ReadContext& c);
nlohmann::json WriteFloats(const float* v, int n);
void ReadEnum(const nlohmann::json& j, const EnumInfo& info, std::int64_t& out, ReadContext& c);
nlohmann::json WriteEnum(const EnumInfo& info, std::int64_t value);

// Fields of a component, asset or record, read from a JSON object. Keys in `reserved` are left to
// the caller; keys starting with "//" are comments.
void ReadFields(const FieldList& fields, void* owner, const nlohmann::json& j, ReadContext& c,
                std::initializer_list<std::string_view> reserved = {});
nlohmann::json WriteFields(const FieldList& fields, const void* owner, const WriteContext& w);
void RemapFields(const FieldList& fields, void* owner, const CopyContext& c);
// Every field of `from` assigned to `to` (both of the type the list describes). Inline: every component
// of every copy comes here; the plan is worked out once per list.
void PlanFieldCopy(const FieldList& fields, void* owner);
inline void AssignFields(const FieldList& fields, const void* from, void* to) {
    if (!fields.copyPlanned) [[unlikely]]
        PlanFieldCopy(fields, to);
    const auto* src = static_cast<const char*>(from);
    auto* dst = static_cast<char*>(to);
    for (const auto& r : fields.copyRuns) CopyShort(dst + r.offset, src + r.offset, r.bytes);  // most runs are short
    for (const auto& f : fields.copyFields) f.type->assign(src + f.offset, dst + f.offset);
}

struct ComponentFilter {
    std::string_view typeName;
    bool (*accepts)(const Component&);
};
Component* ReadComponentRef(const nlohmann::json& j, ReadContext& c, const ComponentFilter& filter);
nlohmann::json WriteComponentRef(const Component* target, const WriteContext& w);
std::shared_ptr<Asset> ReadAssetRef(const nlohmann::json& j, ReadContext& c, std::string_view typeName,
                                    bool (*accepts)(const Asset&));
nlohmann::json WriteAssetRef(const Asset* target);

template <class T>
std::string_view ShortTypeName() {
    std::string_view raw = detail::RawTypeName<T>();
    const auto colon = raw.rfind("::");
    return colon == std::string_view::npos ? raw : raw.substr(colon + 2);
}

// ---- codecs ----

template <>
struct Codec<bool> {
    static std::string Expected() { return "true or false"; }
    static void Read(const nlohmann::json& j, bool& v, ReadContext& c);
    static nlohmann::json Write(const bool& v, const WriteContext&) { return v; }
};

// A bool that lists can hold by element (std::vector<bool> packs its bits and cannot be addressed).
struct Flag {
    bool value = false;
    Flag() = default;
    Flag(bool b) : value(b) {}
    operator bool() const { return value; }
    Flag& operator=(bool b) {
        value = b;
        return *this;
    }
};

template <>
struct Codec<Flag> {
    static std::string Expected() { return Codec<bool>::Expected(); }
    static void Read(const nlohmann::json& j, Flag& v, ReadContext& c) { Codec<bool>::Read(j, v.value, c); }
    static nlohmann::json Write(const Flag& v, const WriteContext&) { return v.value; }
};

template <>
struct Codec<int> {
    static std::string Expected() { return "a whole number"; }
    static void Read(const nlohmann::json& j, int& v, ReadContext& c);
    static nlohmann::json Write(const int& v, const WriteContext&) { return v; }
};

template <>
struct Codec<float> {
    static std::string Expected() { return "a number"; }
    static void Read(const nlohmann::json& j, float& v, ReadContext& c);
    static nlohmann::json Write(const float& v, const WriteContext&) { return FloatToJson(v); }
};

template <>
struct Codec<double> {
    static std::string Expected() { return "a number"; }
    static void Read(const nlohmann::json& j, double& v, ReadContext& c);
    static nlohmann::json Write(const double& v, const WriteContext&) { return DoubleToJson(v); }
};

template <>
struct Codec<std::string> {
    static std::string Expected() { return "a string"; }
    static void Read(const nlohmann::json& j, std::string& v, ReadContext& c);
    static nlohmann::json Write(const std::string& v, const WriteContext&) { return v; }
};

template <glm::length_t L, glm::qualifier Q>
struct Codec<glm::vec<L, float, Q>> {
    static std::string Expected() {
        static const char* const forms[] = {"", "[x]", "[x, y]", "[x, y, z]", "[x, y, z, w]"};
        return forms[L];
    }
    static void Read(const nlohmann::json& j, glm::vec<L, float, Q>& v, ReadContext& c) {
        float f[L];
        for (glm::length_t i = 0; i < L; ++i) f[i] = v[i];
        ReadFloats(j, f, L, Expected(), c);
        for (glm::length_t i = 0; i < L; ++i) v[i] = f[i];
    }
    static nlohmann::json Write(const glm::vec<L, float, Q>& v, const WriteContext&) {
        float f[L];
        for (glm::length_t i = 0; i < L; ++i) f[i] = v[i];
        return WriteFloats(f, L);
    }
};

template <>
struct Codec<glm::quat> {
    static std::string Expected() { return "Euler angles [x, y, z] in degrees"; }
    static void Read(const nlohmann::json& j, glm::quat& v, ReadContext& c);
    static nlohmann::json Write(const glm::quat& v, const WriteContext&);
};

template <>
struct Codec<Color> {
    static std::string Expected() { return "a colour [r, g, b], [r, g, b, a] or \"#rrggbb\", \"#rrggbbaa\""; }
    static void Read(const nlohmann::json& j, Color& v, ReadContext& c);
    static nlohmann::json Write(const Color& v, const WriteContext&);
};

template <DescribedEnum E>
struct Codec<E> {
    static std::string Expected() { return "one of " + DescribeEnum(E{}).Names(); }
    static void Read(const nlohmann::json& j, E& v, ReadContext& c) {
        using U = std::underlying_type_t<E>;
        std::int64_t raw = static_cast<std::int64_t>(static_cast<U>(v));
        ReadEnum(j, DescribeEnum(E{}), raw, c);
        v = static_cast<E>(static_cast<U>(raw));
    }
    static nlohmann::json Write(const E& v, const WriteContext&) {
        using U = std::underlying_type_t<E>;
        return WriteEnum(DescribeEnum(E{}), static_cast<std::int64_t>(static_cast<U>(v)));
    }
};

template <class E>
struct Codec<std::vector<E>> {
    static_assert(!std::is_same_v<E, bool>, "std::vector<bool> cannot be addressed by element; use std::vector<Flag>");
    using Element = E;
    static constexpr ValueKind kKind = ValueKind::List;
    static std::string Expected() { return "a list"; }
    static void Read(const nlohmann::json& j, std::vector<E>& v, ReadContext& c) {
        if (!j.is_array()) return ExpectedButFound(c, Expected(), j);
        if (j.size() > kMaxListEntries) return TooLong(c, j.size());
        std::vector<E> out(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            auto scope = c.Index(i);
            Codec<E>::Read(j[i], out[i], c);
        }
        v = std::move(out);
    }
    static nlohmann::json Write(const std::vector<E>& v, const WriteContext& w) {
        nlohmann::json a = nlohmann::json::array();
        for (const E& e : v) a.push_back(Codec<E>::Write(e, w));
        return a;
    }
    static void Remap(std::vector<E>& v, const CopyContext& c)
        requires HasRemap<E>
    {
        for (E& e : v) Codec<E>::Remap(e, c);
    }
    static std::size_t Size(const std::vector<E>& v) { return v.size(); }
    static E* At(std::vector<E>& v, std::size_t i) { return &v[i]; }
};

template <class E, std::size_t N>
struct Codec<std::array<E, N>> {
    using Element = E;
    static constexpr ValueKind kKind = ValueKind::List;
    static std::string Expected() { return "a list of " + std::to_string(N); }
    static void Read(const nlohmann::json& j, std::array<E, N>& v, ReadContext& c) {
        if (!j.is_array() || j.size() != N) return ExpectedButFound(c, Expected(), j);
        for (std::size_t i = 0; i < N; ++i) {
            auto scope = c.Index(i);
            Codec<E>::Read(j[i], v[i], c);
        }
    }
    static nlohmann::json Write(const std::array<E, N>& v, const WriteContext& w) {
        nlohmann::json a = nlohmann::json::array();
        for (const E& e : v) a.push_back(Codec<E>::Write(e, w));
        return a;
    }
    static void Remap(std::array<E, N>& v, const CopyContext& c)
        requires HasRemap<E>
    {
        for (E& e : v) Codec<E>::Remap(e, c);
    }
    static std::size_t Size(const std::array<E, N>&) { return N; }
    static E* At(std::array<E, N>& v, std::size_t i) { return &v[i]; }
};

// A field that wraps a plain value and is told of each write (a collider's shape fields): read and
// written as the value, so files and scripts see no difference.
template <class W>
concept WrappedField = requires(const W& w) {
    typename W::Wrapped;
    { w.get() } -> std::same_as<const typename W::Wrapped&>;
};

template <WrappedField W>
struct Codec<W> {
    using T = typename W::Wrapped;
    static std::string Expected() { return Codec<T>::Expected(); }
    static void Read(const nlohmann::json& j, W& v, ReadContext& c) {
        T value = v.get();
        Codec<T>::Read(j, value, c);
        v = value;
    }
    static nlohmann::json Write(const W& v, const WriteContext& w) { return Codec<T>::Write(v.get(), w); }
};

template <IsRecord R>
struct Codec<R> {
    static constexpr ValueKind kKind = ValueKind::Record;
    static std::string Expected() { return "an object (" + RecordOf<R>().typeName + ")"; }
    static void Read(const nlohmann::json& j, R& v, ReadContext& c) {
        if (!j.is_object()) return ExpectedButFound(c, Expected(), j);
        ReadFields(RecordOf<R>(), &v, j, c);
    }
    static nlohmann::json Write(const R& v, const WriteContext& w) { return WriteFields(RecordOf<R>(), &v, w); }
    static void Remap(R& v, const CopyContext& c) { RemapFields(RecordOf<R>(), &v, c); }
    static const FieldList& Record() { return RecordOf<R>(); }
};

// An object reference: "@/Raft/Player" or null.
template <>
struct Codec<Ref<SceneObject>> {
    static std::string Expected() { return "an object reference like \"@/Raft/Player\", or null"; }
    static void Read(const nlohmann::json& j, Ref<SceneObject>& v, ReadContext& c);
    static nlohmann::json Write(const Ref<SceneObject>& v, const WriteContext& w);
    static void Remap(Ref<SceneObject>& v, const CopyContext& c);
    static bool IsSet(const Ref<SceneObject>& v) { return v.get() != nullptr; }
};

// A component reference: "@/Raft/Player:Mover", or "@/Raft/Player" for its first component of the
// field's type, or null.
template <class T>
    requires std::is_base_of_v<Component, T>
struct Codec<Ref<T>> {
    static std::string Expected() {
        return "a reference to a " + std::string(ShortTypeName<T>()) + " like \"@/Raft/Player:" +
               std::string(ShortTypeName<T>()) + "\", or null";
    }
    static void Read(const nlohmann::json& j, Ref<T>& v, ReadContext& c) {
        static constexpr auto accepts = [](const Component& x) {
            if constexpr (std::is_same_v<T, Component>)
                return true;  // any component will do
            else
                return dynamic_cast<const T*>(&x) != nullptr;
        };
        Component* target = ReadComponentRef(j, c, {ShortTypeName<T>(), +accepts});
        v = Ref<T>(dynamic_cast<T*>(target));
    }
    static nlohmann::json Write(const Ref<T>& v, const WriteContext& w) { return WriteComponentRef(v.get(), w); }
    static void Remap(Ref<T>& v, const CopyContext& c) {
        if (Object* m = c.Map(v.get())) v = Ref<T>(dynamic_cast<T*>(m));
    }
    static bool IsSet(const Ref<T>& v) { return v.get() != nullptr; }
};

// "@template:Tuna" or null.
template <>
struct Codec<TemplateRef> {
    static std::string Expected() { return "a template reference like \"@template:Tuna\", or null"; }
    static void Read(const nlohmann::json& j, TemplateRef& v, ReadContext& c);
    static nlohmann::json Write(const TemplateRef& v, const WriteContext& w);
    static bool IsSet(const TemplateRef& v) { return static_cast<bool>(v); }
};

// "@asset:tuna" or null.
template <class T>
    requires std::is_base_of_v<Asset, T>
struct Codec<AssetRef<T>> {
    static std::string Expected() {
        return "a reference to a " + std::string(ShortTypeName<T>()) + " like \"@asset:name\", or null";
    }
    static void Read(const nlohmann::json& j, AssetRef<T>& v, ReadContext& c) {
        static constexpr auto accepts = [](const Asset& a) { return dynamic_cast<const T*>(&a) != nullptr; };
        v = AssetRef<T>(std::dynamic_pointer_cast<T>(ReadAssetRef(j, c, ShortTypeName<T>(), +accepts)));
    }
    static nlohmann::json Write(const AssetRef<T>& v, const WriteContext&) { return WriteAssetRef(v.get()); }
    static bool IsSet(const AssetRef<T>& v) { return static_cast<bool>(v); }
};

// ---- erasure ----

namespace detail {

template <class T>
concept ListCodec = requires { typename Codec<T>::Element; };
template <class T>
concept RecordCodec = requires { Codec<T>::Record(); };

template <class T>
ValueType MakeValueType() {
    ValueType t;
    t.expected = &Codec<T>::Expected;
    t.read = [](const nlohmann::json& j, void* v, ReadContext& c) { Codec<T>::Read(j, *static_cast<T*>(v), c); };
    t.write = [](const void* v, const WriteContext& w) -> nlohmann::json {
        return Codec<T>::Write(*static_cast<const T*>(v), w);
    };
    t.assign = [](const void* from, void* to) { *static_cast<T*>(to) = *static_cast<const T*>(from); };
    t.trivialCopy = std::is_trivially_copyable_v<T> && std::is_trivially_copy_assignable_v<T>;
    t.bytes = sizeof(T);
    if constexpr (HasRemap<T>)
        t.remap = [](void* v, const CopyContext& c) { Codec<T>::Remap(*static_cast<T*>(v), c); };
    if constexpr (IsReference<T>) t.isSet = [](const void* v) { return Codec<T>::IsSet(*static_cast<const T*>(v)); };
    t.clone = [](const void* v) -> void* { return new T(*static_cast<const T*>(v)); };
    t.destroy = [](void* v) { delete static_cast<T*>(v); };
    t.moveInto = [](void* from, void* to) { *static_cast<T*>(to) = std::move(*static_cast<T*>(from)); };
    if constexpr (ListCodec<T>) {
        using E = typename Codec<T>::Element;
        t.kind = ValueKind::List;
        t.size = [](const void* v) { return Codec<T>::Size(*static_cast<const T*>(v)); };
        t.at = [](void* v, std::size_t i) -> void* { return Codec<T>::At(*static_cast<T*>(v), i); };
        t.element = &ValueTypeOf<E>;
    }
    if constexpr (RecordCodec<T>) {
        t.kind = ValueKind::Record;
        t.record = &Codec<T>::Record;
    }
    return t;
}

}  // namespace detail

template <class T>
const ValueType& ValueTypeOf() {
    static const ValueType type = detail::MakeValueType<T>();
    return type;
}

}  // namespace tide
